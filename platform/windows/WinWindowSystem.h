// The window system on Win32.
//
// The main window holds the task-bar entry itself, so that the task bar's
// and Alt+Tab's previews show it; minimising the application minimises it.
// A hidden application window, never shown, carries the application's title,
// owns the message boxes shown while the main window is not on screen, and
// takes the loop's wake-up messages.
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

    // The work area of the monitor that holds `point` (of the primary one
    // when no monitor does): the choice of WorkAreaForNewWindow, for the
    // pointer's place.
    static Rect WorkAreaOfMonitorAt(POINT point);

    // Called by the main window as it comes and goes.
    void MainWindowCreated(WinMainWindow& window);
    void MainWindowDestroyed(WinMainWindow& window);
    // The main window was restored from the task bar (or by a restore
    // request): what WhenApplicationRestored asked for runs.
    void MainWindowRestored(WinMainWindow& window);

    // The start-up show command (STARTUPINFO) says minimised.
    bool StartsMinimized() override;
    // Run when the main window is next restored from the task bar.
    void WhenApplicationRestored(std::function<void()> restored) override;

    // A timer of the application window: its WM_TIMER messages run `tick`,
    // also in the modal loops of message boxes. Needs the window system
    // started.
    std::unique_ptr<Timer> StartTimer(unsigned milliseconds, std::function<void()> tick) override;
    void StopTimer(UINT_PTR id);

    // A thread of CreateThread, its handle closed at once.
    void StartWorker(std::function<void()> work) override;
    // A queue behind a critical section, and a message posted to the
    // application window to run it (PostMessage may be called from any
    // thread; message boxes' modal loops dispatch it too).
    void RunOnGuiThread(std::function<void()> action) override;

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
    Rect WorkAreaForNewWindowImpl() override;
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
