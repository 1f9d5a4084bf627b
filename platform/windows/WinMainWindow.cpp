#include "platform/windows/WinMainWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "platform/windows/WinBrowserView.h"
#include "platform/windows/WinIcon.h"
#include "platform/windows/WinText.h"
#include "platform/windows/WinWindowProc.h"
#include "platform/windows/WinWindowSystem.h"

namespace platform::windows {

namespace {

// The system's mouse-key flags as the form library's shift state. The Alt key
// is not among the flags of a mouse message and is read from the keyboard.
std::uint32_t ShiftStateOf(WPARAM wParam, bool doubleClick)
{
    std::uint32_t shift = 0;
    if (wParam & MK_SHIFT) shift |= ssShift;
    if (wParam & MK_CONTROL) shift |= ssCtrl;
    if (wParam & MK_LBUTTON) shift |= ssLeft;
    if (wParam & MK_RBUTTON) shift |= ssRight;
    if (wParam & MK_MBUTTON) shift |= ssMiddle;
    if (::GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    if (doubleClick) shift |= ssDouble;
    return shift;
}

class RegionHandle {
public:
    explicit RegionHandle(HRGN region) : region_(region) {}
    ~RegionHandle()
    {
        if (region_) ::DeleteObject(region_);
    }
    RegionHandle(const RegionHandle&) = delete;
    RegionHandle& operator=(const RegionHandle&) = delete;
    HRGN Get() const { return region_; }
    HRGN Release()
    {
        HRGN region = region_;
        region_ = nullptr;
        return region;
    }

private:
    HRGN region_;
};

}  // namespace

void WinMainWindow::RegisterWindowClass(HICON largeIcon, HICON smallIcon)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // Double clicks arrive as WM_LBUTTONDBLCLK only with CS_DBLCLKS.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProcOf<WinMainWindow>;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hIcon = largeIcon;
    windowClass.hIconSm = smallIcon;
    windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kClassName;
    ::RegisterClassExW(&windowClass);
}

WinMainWindow::WinMainWindow(WinWindowSystem& system, int width, int height, SurfaceView surface, WindowEvents& events)
    : system_(system), surface_(surface), events_(events)
{
    // A pop-up without caption or frame that holds the application's
    // task-bar entry itself (WS_EX_APPWINDOW, no owner), so that the task
    // bar's and Alt+Tab's previews show it. The system menu and minimise
    // box draw nothing without a caption; they let the task bar minimise
    // and restore the window.
    window_ = ::CreateWindowExW(WS_EX_APPWINDOW, kClassName, L"",
                                WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, width,
                                height, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    system_.MainWindowCreated(*this);
}

WinMainWindow::~WinMainWindow()
{
    system_.MainWindowDestroyed(*this);
    system_.Forget(this);
    if (window_) ::DestroyWindow(window_);
    ReplaceIcons(nullptr, nullptr);
}

LRESULT WinMainWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        // The first message, before CreateWindowEx returns: the creation
        // messages after it already need the handle.
        window_ = window;
        return ::DefWindowProcW(window_, message, wParam, lParam);
    case WM_PAINT: PaintEvent(); return 0;
    case WM_ERASEBKGND:
        // The surface covers every pixel; erasing first would only flicker.
        return 1;
    case WM_LBUTTONDOWN: MouseDownEvent(MouseButton::Left, wParam, lParam, false); return 0;
    case WM_LBUTTONDBLCLK: MouseDownEvent(MouseButton::Left, wParam, lParam, true); return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: MouseDownEvent(MouseButton::Right, wParam, lParam, message == WM_RBUTTONDBLCLK); return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: MouseDownEvent(MouseButton::Middle, wParam, lParam, message == WM_MBUTTONDBLCLK); return 0;
    case WM_LBUTTONUP: MouseUpEvent(MouseButton::Left, wParam, lParam); return 0;
    case WM_RBUTTONUP: MouseUpEvent(MouseButton::Right, wParam, lParam); return 0;
    case WM_MBUTTONUP: MouseUpEvent(MouseButton::Middle, wParam, lParam); return 0;
    case WM_MOUSEMOVE: MouseMoveEvent(wParam, lParam); return 0;
    case WM_MOUSELEAVE: MouseLeaveEvent(); return 0;
    case WM_CHAR:
        // The window is a wide one: the key comes as UTF-16. The form takes
        // the keys it acts on, which are ASCII (Esc closes).
        if (wParam < 0x80) events_.HostKeyChar(static_cast<char>(wParam));
        return 0;
    case WM_SIZE:
        if (wParam == SIZE_RESTORED) system_.MainWindowRestored(*this);
        return ::DefWindowProcW(window_, message, wParam, lParam);
    case WM_CLOSE:
        // Closing is the form's decision; the system must not destroy the
        // window behind its back.
        events_.HostCloseRequested();
        return 0;
    default: return ::DefWindowProcW(window_, message, wParam, lParam);
    }
}

void WinMainWindow::PaintEvent()
{
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(window_, &paint);
    DrawSurface(dc, {paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom});
    ::EndPaint(window_, &paint);
    if (!firstFrameDrawn_ && ::IsWindowVisible(window_)) FirstFrameDrawn();
}

// GDI batches its calls, and Wine may hold a window's drawing back until the
// thread has nothing else to do before it reaches the X server. Reported once
// the queue has run empty, the frame has had its way to the screen.
void WinMainWindow::FirstFrameDrawn()
{
    firstFrameDrawn_ = true;
    ::GdiFlush();
    system_.WhenQueueEmpty(this, [this] {
        firstFrameReported_ = true;
        if (firstPainted_) std::exchange(firstPainted_, nullptr)();
    });
}

void WinMainWindow::WhenFirstPainted(std::function<void()> painted)
{
    if (firstFrameReported_) {
        if (painted) painted();
        return;
    }
    firstPainted_ = std::move(painted);
}

void WinMainWindow::MouseDownEvent(MouseButton button, WPARAM wParam, LPARAM lParam, bool doubleClick)
{
    // Only the left button captures the mouse, so that its release reaches
    // the window even outside it; right and middle presses do not.
    if (button == MouseButton::Left) ::SetCapture(window_);
    events_.HostMouseDown(button, ShiftStateOf(wParam, doubleClick), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam),
                          doubleClick);
}

void WinMainWindow::MouseUpEvent(MouseButton button, WPARAM wParam, LPARAM lParam)
{
    if (button == MouseButton::Left && ::GetCapture() == window_) ::ReleaseCapture();
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    events_.HostMouseUp(button, ShiftStateOf(wParam, false), x, y);
    // Released outside the window after a capture: the system's leave
    // tracking was cut short by the capture, so the leave is reported here.
    RECT client{};
    ::GetClientRect(window_, &client);
    const POINT point{x, y};
    if (button == MouseButton::Left && !::PtInRect(&client, point)) MouseLeaveEvent();
}

void WinMainWindow::MouseMoveEvent(WPARAM wParam, LPARAM lParam)
{
    if (!trackingLeave_) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = window_;
        trackingLeave_ = ::TrackMouseEvent(&track) != FALSE;
    }
    events_.HostMouseMove(ShiftStateOf(wParam, false), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

void WinMainWindow::MouseLeaveEvent()
{
    trackingLeave_ = false;
    if (::GetCapture() == window_) return;
    events_.HostMouseLeft();
}

// The surface is 0xAARRGGBB words, top row first: in memory that is a
// top-down 32-bit DIB. Only the rows of the area are described to GDI, so the
// source rectangle covers the whole described image and the different
// bottom-up/top-down origins of the DIB calls cannot shift it.
void WinMainWindow::DrawSurface(HDC dc, const Rect& area)
{
    if (surface_.pixels == nullptr) return;
    const int left = std::max(area.left, 0);
    const int top = std::max(area.top, 0);
    const int right = std::min(area.right, surface_.width);
    const int bottom = std::min(area.bottom, surface_.height);
    if (right <= left || bottom <= top) return;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = surface_.width;
    info.bmiHeader.biHeight = -(bottom - top);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const std::uint32_t* firstRow = surface_.pixels + static_cast<std::size_t>(top) * surface_.width;
    ::StretchDIBits(dc, left, top, right - left, bottom - top, left, 0, right - left, bottom - top, firstRow, &info,
                    DIB_RGB_COLORS, SRCCOPY);
}

void WinMainWindow::SetCaption(const std::string& caption) { ::SetWindowTextW(window_, WideFromUtf8(caption).c_str()); }

void WinMainWindow::SetShape(const std::vector<Rect>& region)
{
    if (region.empty()) {
        ::SetWindowRgn(window_, nullptr, TRUE);
        return;
    }
    RegionHandle outline(::CreateRectRgn(0, 0, 0, 0));
    for (const Rect& rect : region) {
        RegionHandle part(::CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom));
        ::CombineRgn(outline.Get(), outline.Get(), part.Get(), RGN_OR);
    }
    // From here on the system owns the region.
    if (::SetWindowRgn(window_, outline.Get(), TRUE)) outline.Release();
}

void WinMainWindow::SetIcon(const std::vector<IconImage>& images)
{
    HICON large = WinIcon::FromImages(images, ::GetSystemMetrics(SM_CXICON));
    HICON small = WinIcon::FromImages(images, ::GetSystemMetrics(SM_CXSMICON));
    ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    ReplaceIcons(large, small);
}

void WinMainWindow::ReplaceIcons(HICON large, HICON small)
{
    if (largeIcon_) ::DestroyIcon(largeIcon_);
    if (smallIcon_) ::DestroyIcon(smallIcon_);
    largeIcon_ = large;
    smallIcon_ = small;
}

void WinMainWindow::ShowAt(int left, int top)
{
    ::SetWindowPos(window_, HWND_TOP, left, top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    ::UpdateWindow(window_);
    ::SetForegroundWindow(window_);
    ::SetFocus(window_);
}

void WinMainWindow::Hide() { ::ShowWindow(window_, SW_HIDE); }

void WinMainWindow::PresentNow(const Rect& area)
{
    if (!::IsWindowVisible(window_)) return;
    HDC dc = ::GetDC(window_);
    DrawSurface(dc, area);
    ::ReleaseDC(window_, dc);
}

void WinMainWindow::Invalidate(const Rect& area)
{
    const RECT rect{area.left, area.top, area.right, area.bottom};
    ::InvalidateRect(window_, &rect, FALSE);
}

void WinMainWindow::ReleaseMouseCapture() { ::ReleaseCapture(); }

// The system's own move loop, as a caption drag would start it: SC_MOVE
// (0xF010) with the caption hit-test code (HTCAPTION, 2). It returns when the
// user lets go of the mouse button.
void WinMainWindow::BeginSystemMove()
{
    constexpr WPARAM kMoveByCaption = SC_MOVE | HTCAPTION;
    ::ReleaseCapture();
    ::SendMessageW(window_, WM_SYSCOMMAND, kMoveByCaption, 0);
}

std::unique_ptr<BrowserView> WinMainWindow::CreateBrowserView(const Rect& bounds, BrowserEvents& events)
{
    return WinBrowserView::Create(window_, bounds, events);
}

}  // namespace platform::windows
