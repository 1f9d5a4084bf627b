#include "platform/windows/WinWindowSystem.h"

#include <objbase.h>

#include "platform/common/CallbackGuard.h"
#include "platform/windows/WinIcon.h"
#include "platform/windows/WinMainWindow.h"
#include "platform/windows/WinOwnerWindow.h"
#include "platform/windows/WinTestJournal.h"

namespace platform::windows {

namespace {

constexpr const char* kApplicationClassName = "TolvendrikApplication";

}  // namespace

WinWindowSystem::WinWindowSystem() = default;

WinWindowSystem::~WinWindowSystem()
{
    if (applicationWindow_) {
        ::SetWindowLongPtrA(applicationWindow_, GWLP_USERDATA, 0);
        ::DestroyWindow(applicationWindow_);
        WinOwnerWindow::Set(nullptr);
    }
    if (largeIcon_) ::DestroyIcon(largeIcon_);
    if (smallIcon_) ::DestroyIcon(smallIcon_);
    if (comInitialized_) ::CoUninitialize();
}

void WinWindowSystem::Initialize()
{
    if (initialized_) return;
    initialized_ = true;
    // The browser control is an apartment-threaded COM object: the GUI
    // thread joins a single-threaded apartment before any window exists.
    const HRESULT com = ::CoInitialize(nullptr);
    comInitialized_ = SUCCEEDED(com);

    largeIcon_ = WinIcon::FromProgramResource(::GetSystemMetrics(SM_CXICON));
    smallIcon_ = WinIcon::FromProgramResource(::GetSystemMetrics(SM_CXSMICON));
    WinMainWindow::RegisterWindowClass(largeIcon_, smallIcon_);
    CreateApplicationWindow();
}

void WinWindowSystem::EnsureInitialized()
{
    if (!initialized_) Initialize();
}

// The application window has a caption (so the task bar shows its title and
// icon) but no size: the user never sees it, only its task-bar entry. It is
// placed in the middle of the screen so that the system's minimise and
// restore animations start and end there.
void WinWindowSystem::CreateApplicationWindow()
{
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ApplicationWindowProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.hIcon = largeIcon_;
    windowClass.hIconSm = smallIcon_;
    windowClass.lpszClassName = kApplicationClassName;
    ::RegisterClassExA(&windowClass);

    const int left = ::GetSystemMetrics(SM_CXSCREEN) / 2;
    const int top = ::GetSystemMetrics(SM_CYSCREEN) / 2;
    applicationWindow_ = ::CreateWindowExA(0, kApplicationClassName, "",
                                           WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                                           left, top, 0, 0, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ::SetWindowLongPtrA(applicationWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    WinOwnerWindow::Set(applicationWindow_);
}

LRESULT CALLBACK WinWindowSystem::ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<WinWindowSystem*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr) return ::DefWindowProcA(window, message, wParam, lParam);
    LRESULT result = 0;
    CallbackGuard::Run([&] { result = self->HandleApplicationMessage(message, wParam, lParam); });
    return result;
}

LRESULT WinWindowSystem::HandleApplicationMessage(UINT message, WPARAM wParam, LPARAM lParam)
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
        if (wParam == SIZE_RESTORED) ::ShowOwnedPopups(applicationWindow_, TRUE);
        return ::DefWindowProcA(applicationWindow_, message, wParam, lParam);
    default:
        return ::DefWindowProcA(applicationWindow_, message, wParam, lParam);
    }
}

void WinWindowSystem::SetApplicationTitle(const std::string& title)
{
    EnsureInitialized();
    ::SetWindowTextA(applicationWindow_, title.c_str());
    WinTestJournal::Write({"title", title});
}

void WinWindowSystem::MinimizeApplication()
{
    EnsureInitialized();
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

void WinWindowSystem::BringApplicationToFront()
{
    if (!applicationWindow_ || !::IsWindowVisible(applicationWindow_)) return;
    Restore(applicationWindow_, mainWindow_ ? mainWindow_->Handle() : nullptr);
}

bool WinWindowSystem::BringOtherCopyForward()
{
    const DWORD self = ::GetCurrentProcessId();
    HWND application = nullptr;
    DWORD holder = 0;
    // Every copy of the launcher is guarded by the same name whatever its
    // title, so any other process's shown window of this class is the copy
    // that keeps this one from running.
    for (HWND w = ::FindWindowExA(nullptr, nullptr, kApplicationClassName, nullptr); w != nullptr;
         w = ::FindWindowExA(nullptr, w, kApplicationClassName, nullptr)) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(w, &process);
        if (process != self && ::IsWindowVisible(w)) {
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

void WinWindowSystem::ShowApplicationWindow()
{
    if (::IsWindowVisible(applicationWindow_)) return;
    ::ShowWindow(applicationWindow_, SW_SHOWNOACTIVATE);
}

std::unique_ptr<NativeWindow> WinWindowSystem::CreateMainWindow(int width, int height, SurfaceView surface,
                                                                WindowEvents& events)
{
    EnsureInitialized();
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

void WinWindowSystem::VirtualScreenSize(int& width, int& height)
{
    width = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    height = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

int WinWindowSystem::ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    EnsureInitialized();
    WinTestJournal::Write({"messagebox", std::to_string(flags), caption, text});
    return ::MessageBoxA(applicationWindow_, text.c_str(), caption.c_str(), flags);
}

// A quit request is a flag, not WM_QUIT: a WM_QUIT in the queue would also end
// the next modal loop, so a message box shown after the request (the game
// folder check of a second copy) would vanish unread. The posted null
// message only wakes the loop.
void WinWindowSystem::PostQuit()
{
    quitRequested_ = true;
    if (applicationWindow_) ::PostMessageA(applicationWindow_, WM_NULL, 0, 0);
}

bool WinWindowSystem::DispatchPending()
{
    MSG message{};
    // A quit request stops the loop before the input still queued behind it:
    // a click that follows Esc must not start anything.
    while (!quitRequested_ && ::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quitRequested_ = true;
            break;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
        CallbackGuard::RethrowPending();
    }
    return !quitRequested_;
}

void WinWindowSystem::RunMessageLoop(const std::function<void()>& idle)
{
    EnsureInitialized();
    for (;;) {
        if (!DispatchPending()) break;
        if (idle) idle();
        if (quitRequested_) break;
        ::WaitMessage();
    }
    // The request is taken: a later loop runs until the next one.
    quitRequested_ = false;
    WinTestJournal::Write({"quit"});
}

void WinWindowSystem::ProcessPendingMessages()
{
    MSG message{};
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quitRequested_ = true;
            break;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
        CallbackGuard::RethrowPending();
    }
}

}  // namespace platform::windows

namespace platform {

std::unique_ptr<WindowSystem> CreateSystemWindowSystem() { return std::make_unique<windows::WinWindowSystem>(); }

}  // namespace platform
