// The window system on Win32.
//
// As in the classic Windows application model, the program has a hidden
// application window that owns the task-bar entry and carries the
// application's title and icon; the main window is a borderless pop-up owned
// by it. Minimising the application minimises that owner, and the system
// hides the windows it owns along with it.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/common/WindowSystemBase.h"

namespace platform::windows {

class WinMainWindow;

class WinWindowSystem : public WindowSystemBase {
public:
    WinWindowSystem();
    ~WinWindowSystem() override;

    HWND ApplicationWindow() const { return applicationWindow_; }

    // Brings forward the window of another copy of the launcher in this
    // session: the first shown application window of this program's class
    // that belongs to another process, restored when minimised, with its main
    // window made the foreground window. False when there is none (that copy
    // may not have shown its window yet).
    static bool BringOtherCopyForward();

    // Called by the main window as it comes and goes.
    void MainWindowCreated(WinMainWindow& window);
    void MainWindowDestroyed(WinMainWindow& window);
    // The application window becomes visible (a task-bar entry) with the
    // first showing of the main window.
    void ShowApplicationWindow();

    // The start-up show command (STARTUPINFO) says minimised.
    bool StartsMinimized() override;
    // Run when the application window is next restored from the task bar.
    void WhenApplicationRestored(std::function<void()> restored) override;

    // A timer of the application window: its WM_TIMER messages run `tick`,
    // also in the modal loops of message boxes. Needs the window system
    // started.
    std::unique_ptr<Timer> StartTimer(unsigned milliseconds, std::function<void()> tick) override;
    void StopTimer(UINT_PTR id);

    // The application window's messages.
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void InitializeImpl() override;
    void SetApplicationTitleImpl(const std::string& title) override;
    void MinimizeApplicationImpl() override;
    void BringApplicationToFrontImpl() override;
    std::unique_ptr<NativeWindow> CreateMainWindowImpl(int width, int height, SurfaceView surface,
                                                       WindowEvents& events) override;
    void VirtualScreenSizeImpl(int& width, int& height) override;
    int ShowMessageBoxImpl(const std::string& text, const std::string& caption, unsigned flags) override;
    bool DispatchNextImpl() override;
    void WaitForMessageImpl() override;
    void WakeImpl() override;

    void CreateApplicationWindow();

    bool comInitialized_ = false;
    HWND applicationWindow_ = nullptr;
    HICON largeIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    WinMainWindow* mainWindow_ = nullptr;
    std::function<void()> restored_;
    std::map<UINT_PTR, std::shared_ptr<std::function<void()>>> timers_;
    UINT_PTR lastTimerId_ = 0;
};

}  // namespace platform::windows
