#include "platform/windows/WinWindowSystem.h"

#include <objbase.h>

#include <utility>

#include "Brand.h"
#include "platform/windows/WinBrowserView.h"
#include "platform/windows/WinIcon.h"
#include "platform/windows/WinMainWindow.h"
#include "platform/windows/WinOwnerWindow.h"
#include "platform/windows/WinWindowProc.h"

namespace platform::windows {

namespace {

constexpr const char* kApplicationClassName = "TolvendrikApplication";
// Marks the application window with the brand, whose copies alone keep each
// other out: another brand's launcher may run beside this one, with a window
// of the same class that a second copy must not bring forward.
constexpr const char* kBrandProperty = TOLV_BRAND_APPLICATION_ID;

}  // namespace

WinWindowSystem::WinWindowSystem() = default;

WinWindowSystem::~WinWindowSystem()
{
    if (applicationWindow_) {
        TieWindow<WinWindowSystem>(applicationWindow_, nullptr);
        ::RemovePropA(applicationWindow_, kBrandProperty);
        ::DestroyWindow(applicationWindow_);
        WinOwnerWindow::Set(nullptr);
    }
    if (largeIcon_) ::DestroyIcon(largeIcon_);
    if (smallIcon_) ::DestroyIcon(smallIcon_);
    if (comInitialized_) ::CoUninitialize();
}

void WinWindowSystem::InitializeImpl()
{
    // The browser control is an apartment-threaded COM object: the GUI
    // thread joins a single-threaded apartment before any window exists.
    const HRESULT com = ::CoInitialize(nullptr);
    comInitialized_ = SUCCEEDED(com);

    largeIcon_ = WinIcon::FromProgramResource(::GetSystemMetrics(SM_CXICON));
    smallIcon_ = WinIcon::FromProgramResource(::GetSystemMetrics(SM_CXSMICON));
    WinMainWindow::RegisterWindowClass(largeIcon_, smallIcon_);
    CreateApplicationWindow();
}

// The application window has a caption (so the task bar shows its title and
// icon) but no size: the user never sees it, only its task-bar entry. It is
// placed in the middle of the screen so that the system's minimise and
// restore animations start and end there.
void WinWindowSystem::CreateApplicationWindow()
{
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcOf<WinWindowSystem>;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.hIcon = largeIcon_;
    windowClass.hIconSm = smallIcon_;
    windowClass.lpszClassName = kApplicationClassName;
    ::RegisterClassExA(&windowClass);

    const int left = ::GetSystemMetrics(SM_CXSCREEN) / 2;
    const int top = ::GetSystemMetrics(SM_CYSCREEN) / 2;
    applicationWindow_ = ::CreateWindowExA(0, kApplicationClassName, "",
                                           WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, left,
                                           top, 0, 0, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ::SetPropA(applicationWindow_, kBrandProperty, applicationWindow_);
    // Tied once made: its creation messages need nothing of ours.
    TieWindow(applicationWindow_, this);
    WinOwnerWindow::Set(applicationWindow_);
}

LRESULT WinWindowSystem::HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // Closing the task-bar entry closes the main window, which decides.
        if (mainWindow_) mainWindow_->Events().HostCloseRequested();
        return 0;
    case WM_SETFOCUS:
        // Activated through its task-bar entry: the keyboard belongs to the
        // main window.
        if (mainWindow_ && ::IsWindowVisible(mainWindow_->Handle())) ::SetFocus(mainWindow_->Handle());
        return 0;
    case WM_SIZE:
        // Minimising the owner hides the windows it owns and restoring it
        // brings them back. The system does this by itself, but not every
        // implementation of the API does; doing it here as well is harmless.
        if (wParam == SIZE_MINIMIZED) ::ShowOwnedPopups(applicationWindow_, FALSE);
        if (wParam == SIZE_RESTORED) {
            ::ShowOwnedPopups(applicationWindow_, TRUE);
            if (restored_) std::exchange(restored_, nullptr)();
        }
        return ::DefWindowProcA(applicationWindow_, message, wParam, lParam);
    case WM_TIMER: {
        const auto timer = timers_.find(wParam);
        if (timer == timers_.end()) return 0;
        // The tick may stop its own timer.
        const auto tick = timer->second;
        (*tick)();
        return 0;
    }
    default: return ::DefWindowProcA(applicationWindow_, message, wParam, lParam);
    }
}

namespace {

class WinTimer final : public Timer {
public:
    WinTimer(WinWindowSystem& system, UINT_PTR id) : system_(system), id_(id) {}
    ~WinTimer() override { system_.StopTimer(id_); }
    WinTimer(const WinTimer&) = delete;
    WinTimer& operator=(const WinTimer&) = delete;

private:
    WinWindowSystem& system_;
    UINT_PTR id_;
};

}  // namespace

std::unique_ptr<Timer> WinWindowSystem::StartTimer(unsigned milliseconds, std::function<void()> tick)
{
    const UINT_PTR id = ++lastTimerId_;
    timers_[id] = std::make_shared<std::function<void()>>(std::move(tick));
    if (applicationWindow_) ::SetTimer(applicationWindow_, id, milliseconds, nullptr);
    return std::make_unique<WinTimer>(*this, id);
}

void WinWindowSystem::StopTimer(UINT_PTR id)
{
    if (applicationWindow_) ::KillTimer(applicationWindow_, id);
    timers_.erase(id);
}

void WinWindowSystem::SetApplicationTitleImpl(const std::string& title)
{
    ::SetWindowTextA(applicationWindow_, title.c_str());
}

void WinWindowSystem::MinimizeApplicationImpl()
{
    if (::IsIconic(applicationWindow_)) return;
    ::ShowWindow(applicationWindow_, SW_MINIMIZE);
}

namespace {

// Restores a minimised application and brings its main window forward. The
// application window carries the minimised state; the main window, which it
// owns, is the one that takes the keyboard.
void Restore(HWND application, HWND main)
{
    if (::IsIconic(application)) ::ShowWindow(application, SW_RESTORE);
    HWND target = main != nullptr && ::IsWindowVisible(main) ? main : application;
    ::SetForegroundWindow(target);
    ::BringWindowToTop(target);
}

}  // namespace

void WinWindowSystem::BringApplicationToFrontImpl()
{
    if (!applicationWindow_ || !::IsWindowVisible(applicationWindow_)) return;
    Restore(applicationWindow_, mainWindow_ ? mainWindow_->Handle() : nullptr);
}

bool WinWindowSystem::BringOtherCopyForward()
{
    const DWORD self = ::GetCurrentProcessId();
    HWND application = nullptr;
    DWORD holder = 0;
    // Every copy of one brand is guarded by the same name whatever its
    // title, so any other process's shown window of this class and brand is
    // the copy that keeps this one from running.
    for (HWND w = ::FindWindowExA(nullptr, nullptr, kApplicationClassName, nullptr); w != nullptr;
         w = ::FindWindowExA(nullptr, w, kApplicationClassName, nullptr)) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(w, &process);
        if (process != self && ::IsWindowVisible(w) && ::GetPropA(w, kBrandProperty) != nullptr) {
            application = w;
            holder = process;
            break;
        }
    }
    if (application == nullptr) return false;
    HWND main = nullptr;
    for (HWND w = ::FindWindowExA(nullptr, nullptr, WinMainWindow::kClassName, nullptr); w != nullptr;
         w = ::FindWindowExA(nullptr, w, WinMainWindow::kClassName, nullptr)) {
        if (::GetWindow(w, GW_OWNER) == application) {
            main = w;
            break;
        }
    }
    // This copy was just started by the user and may move the foreground;
    // passing that right on lets the other copy's own activation (its
    // focus handling) go through as well.
    ::AllowSetForegroundWindow(holder);
    Restore(application, main);
    return true;
}

bool WinWindowSystem::StartsMinimized()
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    ::GetStartupInfoA(&startup);
    if ((startup.dwFlags & STARTF_USESHOWWINDOW) == 0) return false;
    switch (startup.wShowWindow) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: return true;
    default: return false;
    }
}

void WinWindowSystem::WhenApplicationRestored(std::function<void()> restored) { restored_ = std::move(restored); }

void WinWindowSystem::ShowApplicationWindow()
{
    if (::IsWindowVisible(applicationWindow_)) return;
    ::ShowWindow(applicationWindow_, SW_SHOWNOACTIVATE);
}

std::unique_ptr<NativeWindow> WinWindowSystem::CreateMainWindowImpl(int width, int height, SurfaceView surface,
                                                                    WindowEvents& events)
{
    return std::make_unique<WinMainWindow>(*this, width, height, surface, events);
}

void WinWindowSystem::MainWindowCreated(WinMainWindow& window)
{
    if (mainWindow_ == nullptr) mainWindow_ = &window;
}

void WinWindowSystem::MainWindowDestroyed(WinMainWindow& window)
{
    if (mainWindow_ == &window) mainWindow_ = nullptr;
}

void WinWindowSystem::VirtualScreenSizeImpl(int& width, int& height)
{
    width = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    height = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

int WinWindowSystem::ShowMessageBoxImpl(const std::string& text, const std::string& caption, unsigned flags)
{
    return ::MessageBoxA(applicationWindow_, text.c_str(), caption.c_str(), flags);
}

bool WinWindowSystem::DispatchNextImpl()
{
    MSG message{};
    if (!::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    // The system's own quit message, should anything post one, ends the loop
    // like our request.
    if (message.message == WM_QUIT) {
        TakeSystemQuit();
        return false;
    }
    WinBrowserView::NoteInputMessage(message);
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
    return true;
}

void WinWindowSystem::WaitForMessageImpl() { ::WaitMessage(); }

// The posted null message only wakes the loop.
void WinWindowSystem::WakeImpl()
{
    if (applicationWindow_) ::PostMessageA(applicationWindow_, WM_NULL, 0, 0);
}

}  // namespace platform::windows

namespace platform {

std::unique_ptr<WindowSystem> CreateSystemWindowSystem() { return std::make_unique<windows::WinWindowSystem>(); }

}  // namespace platform
