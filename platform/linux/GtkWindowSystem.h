// The window system on Linux: GTK 3 on X11.
//
// One GUI thread. The main loop is GLib's default context; message boxes
// run GTK's nested dialog loop. The windows must be destroyed before the
// window system that made them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/WindowSystemBase.h"

namespace platform::linux_gtk {

class GtkNativeWindow;

class GtkWindowSystem final : public WindowSystemBase {
public:
    GtkWindowSystem() = default;
    ~GtkWindowSystem() override = default;

    void SetApplicationId(const std::string& id) override { applicationId_ = id; }
    void SetBrowserCompositing(bool enabled) override { browserCompositing_ = enabled; }

    // Called by the windows themselves.
    void WindowCreated(GtkNativeWindow& window);
    void WindowDestroyed(GtkNativeWindow& window);
    bool BrowserCompositing() const { return browserCompositing_; }

    // A GLib timeout of the default context, which GTK's nested dialog loops
    // run as well.
    std::unique_ptr<Timer> StartTimer(unsigned milliseconds, std::function<void()> tick) override;
    // A std::thread, detached.
    void StartWorker(std::function<void()> work) override;
    // An idle source of the default context: GLib's sources may be added
    // from any thread, and adding one wakes the loop (nested ones too).
    void RunOnGuiThread(std::function<void()> action) override;

private:
    // Opens the display. Without one the launcher cannot do anything at
    // all: throws std::runtime_error.
    void InitializeImpl() override;
    void SetApplicationTitleImpl(const std::string& title) override;
    void MinimizeApplicationImpl() override;
    void BringApplicationToFrontImpl() override;
    std::unique_ptr<NativeWindow> CreateMainWindowImpl(int width, int height, SurfaceView surface,
                                                       WindowEvents& events) override;
    void VirtualScreenSizeImpl(int& width, int& height) override;
    Rect WorkAreaForNewWindowImpl() override;
    int ShowMessageBoxImpl(const std::string& text, const std::string& caption, unsigned flags) override;
    bool DispatchNextImpl() override;
    void WaitForMessageImpl() override;
    void WakeImpl() override;

    GtkNativeWindow* MainWindow() const;

    std::string title_;
    std::string applicationId_;
    bool browserCompositing_ = false;
    // In creation order; the first is the application's main window.
    std::vector<GtkNativeWindow*> windows_;
};

}  // namespace platform::linux_gtk
