// The launcher's top-level window on Win32: a borderless pop-up with the
// application's task-bar entry. It shows the form's 32-bit surface through GDI and
// turns the system's mouse and keyboard messages into WindowEvents.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/WindowSystem.h"

namespace platform::windows {

class WinWindowSystem;

class WinMainWindow : public NativeWindow {
public:
    // The window is created here under kClassName, so RegisterWindowClass must have run first.
    // `surface` is read again at every paint and must outlive the window.
    WinMainWindow(WinWindowSystem& system, int width, int height, SurfaceView surface, WindowEvents& events);
    ~WinMainWindow() override;
    WinMainWindow(const WinMainWindow&) = delete;
    WinMainWindow& operator=(const WinMainWindow&) = delete;

    static constexpr const wchar_t* kClassName = L"TolvendrikMainWindow";
    // Registers the shared class with the given icons as the class icons, before any window is
    // made.
    static void RegisterWindowClass(HICON largeIcon, HICON smallIcon);

    void SetCaption(const std::string& caption) override;
    void SetShape(const std::vector<Rect>& region) override;
    void SetIcon(const std::vector<IconImage>& images) override;
    void ShowAt(int left, int top) override;
    void Hide() override;
    void PresentNow(const Rect& area) override;
    void Invalidate(const Rect& area) override;
    void ReleaseMouseCapture() override;
    void BeginSystemMove() override;
    std::unique_ptr<BrowserView> CreateBrowserView(const Rect& bounds, BrowserEvents& events) override;
    // Runs `painted` at once if the first frame was already reported; otherwise it is stored,
    // replacing any earlier one.
    void WhenFirstPainted(std::function<void()> painted) override;

    HWND Handle() const { return window_; }
    WindowEvents& Events() { return events_; }

    // The window procedure's target. WM_NCCREATE sets window_ before CreateWindowExW returns.
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void PaintEvent();
    void MouseDownEvent(MouseButton button, WPARAM wParam, LPARAM lParam, bool doubleClick);
    void MouseUpEvent(MouseButton button, WPARAM wParam, LPARAM lParam);
    void MouseMoveEvent(WPARAM wParam, LPARAM lParam);
    void MouseLeaveEvent();

    void DrawSurface(HDC dc, const Rect& area);
    void ReplaceIcons(HICON large, HICON small);
    void FirstFrameDrawn();

    WinWindowSystem& system_;
    SurfaceView surface_;
    WindowEvents& events_;
    HWND window_ = nullptr;
    // True while a leave notification is requested; cleared on leave so the next move asks again.
    bool trackingLeave_ = false;
    // Owned here: replaced and destroyed by SetIcon and by the destructor.
    HICON largeIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    // Set at the first paint while visible; firstFrameReported_ follows once the message queue has
    // emptied.
    bool firstFrameDrawn_ = false;
    bool firstFrameReported_ = false;
    std::function<void()> firstPainted_;
};

}  // namespace platform::windows
