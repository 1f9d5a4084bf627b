// The window system on Linux: GTK 3 on X11.
//
// One GUI thread. The main loop is GLib's default context; message boxes
// run GTK's nested dialog loop. The windows must be destroyed before the
// window system that made them.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/WindowSystem.h"

namespace platform::linux_gtk {

class GtkNativeWindow;

class GtkWindowSystem final : public WindowSystem {
public:
    GtkWindowSystem() = default;
    ~GtkWindowSystem() override = default;
    GtkWindowSystem(const GtkWindowSystem&) = delete;
    GtkWindowSystem& operator=(const GtkWindowSystem&) = delete;

    // Opens the display. Without one the launcher cannot do anything at
    // all: throws std::runtime_error.
    void Initialize() override;
    void SetApplicationTitle(const std::string& title) override;
    void MinimizeApplication() override;
    void BringApplicationToFront() override;
    std::unique_ptr<NativeWindow> CreateMainWindow(int width, int height, SurfaceView surface,
                                                   WindowEvents& events) override;
    void VirtualScreenSize(int& width, int& height) override;
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    // An exception that escapes an event handler ends the loop and comes out
    // of RunMessageLoop (or ProcessPendingMessages) once GTK has returned.
    void RunMessageLoop(const std::function<void()>& idle) override;
    void PostQuit() override;
    void ProcessPendingMessages() override;

    // Called by the windows themselves.
    void WindowCreated(GtkNativeWindow& window);
    void WindowDestroyed(GtkNativeWindow& window);

private:
    void EnsureInitialized();
    GtkNativeWindow* MainWindow() const;
    void DispatchPending();

    bool initialized_ = false;
    std::atomic<bool> quitRequested_ = false;
    std::string title_;
    // In creation order; the first is the application's main window.
    std::vector<GtkNativeWindow*> windows_;
};

}  // namespace platform::linux_gtk
