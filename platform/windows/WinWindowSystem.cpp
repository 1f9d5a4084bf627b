#include "platform/windows/WinWindowSystem.h"

#include <objbase.h>

#include <deque>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/common/BrandValues.h"
#include "platform/windows/WinBrowserView.h"
#include "platform/windows/WinIcon.h"
#include "platform/windows/WinMainWindow.h"
#include "platform/windows/WinOwnerWindow.h"
#include "platform/windows/WinText.h"
#include "platform/windows/WinWindowProc.h"

namespace platform::windows {

namespace {

constexpr const wchar_t* kApplicationClassName = L"TolvendrikApplication";
// Marks the application window with the brand, whose copies alone keep each
// other out: another brand's launcher may run beside this one, with a window
// of the same class that a second copy must not bring forward.
// The id is ASCII.
const wchar_t* BrandProperty()
{
    static const std::wstring property = WideFromUtf8(brand::kApplicationId);
    return property.c_str();
}

// The application window's message that runs what workers handed over.
constexpr UINT kRunHandedOver = WM_APP + 1;

// What workers hand over to the GUI thread. Never destroyed, so that a
// worker that finishes while the program ends queues into memory that is
// still there; its window is cleared when the application window goes.
struct HandOverQueue {
    HandOverQueue() { ::InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    std::deque<std::function<void()>> actions;
    HWND window = nullptr;
};

HandOverQueue& HandOver()
{
    static HandOverQueue* const queue = new HandOverQueue;
    return *queue;
}

// Takes the lock for one scope.
class QueueLock {
public:
    explicit QueueLock(HandOverQueue& queue) : queue_(queue) { ::EnterCriticalSection(&queue_.lock); }
    ~QueueLock() { ::LeaveCriticalSection(&queue_.lock); }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;

private:
    HandOverQueue& queue_;
};

DWORD WINAPI RunWorker(LPVOID data)
{
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
    (*work)();
    return 0;
}

}  // namespace

WinWindowSystem::WinWindowSystem() = default;

WinWindowSystem::~WinWindowSystem()
{
    if (applicationWindow_) {
        {
            QueueLock lock(HandOver());
            HandOver().window = nullptr;
        }
        TieWindow<WinWindowSystem>(applicationWindow_, nullptr);
        ::RemovePropW(applicationWindow_, BrandProperty());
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

// The application window has no size and is never shown.
void WinWindowSystem::CreateApplicationWindow()
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcOf<WinWindowSystem>;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hIcon = largeIcon_;
    windowClass.hIconSm = smallIcon_;
    windowClass.lpszClassName = kApplicationClassName;
    ::RegisterClassExW(&windowClass);

    const int left = ::GetSystemMetrics(SM_CXSCREEN) / 2;
    const int top = ::GetSystemMetrics(SM_CYSCREEN) / 2;
    applicationWindow_ = ::CreateWindowExW(0, kApplicationClassName, L"",
                                           WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, left,
                                           top, 0, 0, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetPropW(applicationWindow_, BrandProperty(), applicationWindow_);
    // Tied once made: its creation messages need nothing of ours.
    TieWindow(applicationWindow_, this);
    WinOwnerWindow::Set(applicationWindow_);
    QueueLock lock(HandOver());
    HandOver().window = applicationWindow_;
    // Handed over before the window existed.
    if (!HandOver().actions.empty()) ::PostMessageW(applicationWindow_, kRunHandedOver, 0, 0);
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
    case kRunHandedOver: {
        // One message may stand for several actions; each runs outside the
        // lock, as it may hand over more.
        for (;;) {
            std::function<void()> action;
            {
                QueueLock lock(HandOver());
                if (HandOver().actions.empty()) break;
                action = std::move(HandOver().actions.front());
                HandOver().actions.pop_front();
            }
            action();
        }
        return 0;
    }
    case WM_TIMER: {
        const auto timer = timers_.find(wParam);
        if (timer == timers_.end()) return 0;
        // The tick may stop its own timer.
        const auto tick = timer->second;
        (*tick)();
        return 0;
    }
    default: return ::DefWindowProcW(applicationWindow_, message, wParam, lParam);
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

void WinWindowSystem::StartWorker(std::function<void()> work)
{
    auto* owned = new std::function<void()>(std::move(work));
    HANDLE thread = ::CreateThread(nullptr, 0, &RunWorker, owned, 0, nullptr);
    if (thread == nullptr) {
        delete owned;
        throw std::runtime_error("CreateThread failed");
    }
    ::CloseHandle(thread);
}

void WinWindowSystem::RunOnGuiThread(std::function<void()> action)
{
    QueueLock lock(HandOver());
    HandOver().actions.push_back(std::move(action));
    if (HandOver().window) ::PostMessageW(HandOver().window, kRunHandedOver, 0, 0);
}

void WinWindowSystem::SetApplicationTitleImpl(const std::string& title)
{
    ::SetWindowTextW(applicationWindow_, WideFromUtf8(title).c_str());
}

void WinWindowSystem::MinimizeApplicationImpl()
{
    HWND main = mainWindow_ != nullptr ? mainWindow_->Handle() : nullptr;
    if (main == nullptr || ::IsIconic(main)) return;
    // A window not shown yet (a start minimised) goes to the task bar
    // without showing first and without taking the keyboard.
    ::ShowWindow(main, ::IsWindowVisible(main) ? SW_MINIMIZE : SW_SHOWMINNOACTIVE);
}

namespace {

// Restores a minimised main window and brings it forward.
void Restore(HWND main)
{
    if (::IsIconic(main)) ::ShowWindow(main, SW_RESTORE);
    ::SetForegroundWindow(main);
    ::BringWindowToTop(main);
}

}  // namespace

void WinWindowSystem::BringApplicationToFrontImpl()
{
    if (mainWindow_ == nullptr || !::IsWindowVisible(mainWindow_->Handle())) return;
    Restore(mainWindow_->Handle());
}

bool WinWindowSystem::BringOtherCopyForward()
{
    const DWORD self = ::GetCurrentProcessId();
    HWND main = nullptr;
    DWORD holder = 0;
    // Every copy of one brand is guarded by the same name whatever its
    // title, so any other process's shown (or minimised) main window, whose
    // application window carries this brand, is the copy that keeps this
    // one from running.
    const auto carriesThisBrand = [](DWORD process) {
        for (HWND a = ::FindWindowExW(nullptr, nullptr, kApplicationClassName, nullptr); a != nullptr;
             a = ::FindWindowExW(nullptr, a, kApplicationClassName, nullptr)) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(a, &owner);
            if (owner == process && ::GetPropW(a, BrandProperty()) != nullptr) return true;
        }
        return false;
    };
    for (HWND w = ::FindWindowExW(nullptr, nullptr, WinMainWindow::kClassName, nullptr); w != nullptr;
         w = ::FindWindowExW(nullptr, w, WinMainWindow::kClassName, nullptr)) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(w, &process);
        if (process != self && ::IsWindowVisible(w) && carriesThisBrand(process)) {
            main = w;
            holder = process;
            break;
        }
    }
    if (main == nullptr) return false;
    // This copy was just started by the user and may move the foreground;
    // passing that right on lets the other copy's own activation (its
    // focus handling) go through as well.
    ::AllowSetForegroundWindow(holder);
    Restore(main);
    return true;
}

bool WinWindowSystem::StartsMinimized()
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::GetStartupInfoW(&startup);
    if ((startup.dwFlags & STARTF_USESHOWWINDOW) == 0) return false;
    switch (startup.wShowWindow) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: return true;
    default: return false;
    }
}

void WinWindowSystem::WhenApplicationRestored(std::function<void()> restored) { restored_ = std::move(restored); }

void WinWindowSystem::MainWindowRestored(WinMainWindow& window)
{
    if (&window != mainWindow_ || !restored_) return;
    std::exchange(restored_, nullptr)();
}

std::unique_ptr<NativeWindow> WinWindowSystem::CreateMainWindowImpl(int width, int height, SurfaceView surface,
                                                                    WindowEvents& events)
{
    return std::make_unique<WinMainWindow>(*this, width, height, surface, events);
}

void WinWindowSystem::MainWindowCreated(WinMainWindow& window)
{
    if (mainWindow_ != nullptr) return;
    mainWindow_ = &window;
    WinOwnerWindow::Set(window.Handle());
}

void WinWindowSystem::MainWindowDestroyed(WinMainWindow& window)
{
    if (mainWindow_ != &window) return;
    mainWindow_ = nullptr;
    WinOwnerWindow::Set(applicationWindow_);
    QueueLock lock(HandOver());
    HandOver().window = applicationWindow_;
    // Handed over before the window existed.
    if (!HandOver().actions.empty()) ::PostMessageW(applicationWindow_, kRunHandedOver, 0, 0);
}

void WinWindowSystem::VirtualScreenSizeImpl(int& width, int& height)
{
    width = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    height = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

Rect WinWindowSystem::WorkAreaOfMonitorAt(POINT point)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(::MonitorFromPoint(point, MONITOR_DEFAULTTOPRIMARY), &info)) {
        RECT area{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        return {area.left, area.top, area.right, area.bottom};
    }
    return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

// The primary monitor holds the point (0, 0) by the system's own rule.
Rect WinWindowSystem::WorkAreaForNewWindowImpl()
{
    POINT pointer{0, 0};
    if (!::GetCursorPos(&pointer)) pointer = {0, 0};
    return WorkAreaOfMonitorAt(pointer);
}

int WinWindowSystem::ShowMessageBoxImpl(const std::string& text, const std::string& caption, unsigned flags)
{
    // Over the main window while it is on the screen, so that it stays in
    // front of it; the hidden application window's before that.
    HWND main = mainWindow_ != nullptr ? mainWindow_->Handle() : nullptr;
    const bool onScreen = main != nullptr && ::IsWindowVisible(main) && !::IsIconic(main);
    return ::MessageBoxW(onScreen ? main : applicationWindow_, WideFromUtf8(text).c_str(),
                         WideFromUtf8(caption).c_str(), flags);
}

bool WinWindowSystem::DispatchNextImpl()
{
    MSG message{};
    if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    // The system's own quit message, should anything post one, ends the loop
    // like our request.
    if (message.message == WM_QUIT) {
        TakeSystemQuit();
        return false;
    }
    WinBrowserView::NoteInputMessage(message);
    if (WinBrowserView::TranslateKeyMessage(message)) return true;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
    return true;
}

void WinWindowSystem::WaitForMessageImpl() { ::WaitMessage(); }

// The posted null message only wakes the loop.
void WinWindowSystem::WakeImpl()
{
    if (applicationWindow_) ::PostMessageW(applicationWindow_, WM_NULL, 0, 0);
}

}  // namespace platform::windows

namespace platform {

std::unique_ptr<WindowSystem> CreateSystemWindowSystem() { return std::make_unique<windows::WinWindowSystem>(); }

}  // namespace platform
