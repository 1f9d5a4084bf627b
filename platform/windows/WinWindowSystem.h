// The window system on Win32.
//
// As in the classic Windows application model, the program has a hidden
// application window that owns the task-bar entry and carries the
// application's title and icon; the main window is a borderless pop-up owned
// by it. Minimising the application minimises that owner, and the system
// hides the windows it owns along with it.
#pragma once

#include <windows.h>

#include <string>

#include "platform/WindowSystem.h"

namespace platform::windows {

class WinMainWindow;

class WinWindowSystem : public WindowSystem {
public:
    WinWindowSystem();
    ~WinWindowSystem() override;
    WinWindowSystem(const WinWindowSystem&) = delete;
    WinWindowSystem& operator=(const WinWindowSystem&) = delete;

    void Initialize() override;
    void SetApplicationTitle(const std::string& title) override;
    void MinimizeApplication() override;
    void BringApplicationToFront() override;
    std::unique_ptr<NativeWindow> CreateMainWindow(int width, int height, SurfaceView surface,
                                                   WindowEvents& events) override;
    void VirtualScreenSize(int& width, int& height) override;
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    void RunMessageLoop(const std::function<void()>& idle) override;
    void PostQuit() override;
    void ProcessPendingMessages() override;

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

private:
    static LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleApplicationMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void EnsureInitialized();
    void CreateApplicationWindow();
    // Handles queued messages until the queue is empty or a quit request
    // has been taken; false once the loop must end.
    bool DispatchPending();

    bool initialized_ = false;
    bool comInitialized_ = false;
    bool quitRequested_ = false;
    HWND applicationWindow_ = nullptr;
    HICON largeIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    WinMainWindow* mainWindow_ = nullptr;
};

}  // namespace platform::windows
