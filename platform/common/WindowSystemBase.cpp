#include "platform/common/WindowSystemBase.h"

#include <utility>

#include "platform/common/CallbackGuard.h"

namespace platform {

void WindowSystemBase::Initialize()
{
    if (initialized_) return;
    InitializeImpl();
    initialized_ = true;
}

void WindowSystemBase::EnsureInitialized()
{
    if (!initialized_) Initialize();
}

void WindowSystemBase::SetApplicationTitle(const std::string& title)
{
    EnsureInitialized();
    SetApplicationTitleImpl(title);
}

void WindowSystemBase::MinimizeApplication()
{
    EnsureInitialized();
    MinimizeApplicationImpl();
}

void WindowSystemBase::BringApplicationToFront()
{
    EnsureInitialized();
    BringApplicationToFrontImpl();
}

std::unique_ptr<NativeWindow> WindowSystemBase::CreateMainWindow(int width, int height, SurfaceView surface,
                                                                 WindowEvents& events)
{
    EnsureInitialized();
    return CreateMainWindowImpl(width, height, surface, events);
}

void WindowSystemBase::VirtualScreenSize(int& width, int& height)
{
    EnsureInitialized();
    VirtualScreenSizeImpl(width, height);
}

Rect WindowSystemBase::WorkAreaForNewWindow()
{
    EnsureInitialized();
    return WorkAreaForNewWindowImpl();
}

int WindowSystemBase::ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    EnsureInitialized();
    return ShowMessageBoxImpl(text, caption, flags);
}

void WindowSystemBase::RunMessageLoop(const std::function<void()>& idle)
{
    EnsureInitialized();
    for (;;) {
        DispatchPending();
        if (quitRequested_) break;
        if (idle) idle();
        if (quitRequested_) break;
        WaitForMessageImpl();
        CallbackGuard::RethrowPending();
    }
    // The request is taken: a later loop runs until the next one.
    quitRequested_ = false;
}

void WindowSystemBase::DispatchPending()
{
    // A quit request stops the loop before the input still queued behind it:
    // a click that follows Esc must not start anything.
    while (!quitRequested_ && DispatchNextImpl()) CallbackGuard::RethrowPending();
    if (!quitRequested_) QueueEmptied();
}

void WindowSystemBase::PostQuit()
{
    quitRequested_ = true;
    WakeImpl();
}

void WindowSystemBase::ProcessPendingMessages()
{
    while (DispatchNextImpl()) CallbackGuard::RethrowPending();
    QueueEmptied();
}

void WindowSystemBase::WhenQueueEmpty(const void* owner, std::function<void()> action)
{
    whenEmpty_.push_back({owner, ++lastActionNumber_, std::move(action)});
}

void WindowSystemBase::Forget(const void* owner)
{
    std::erase_if(whenEmpty_, [owner](const QueuedAction& queued) { return queued.owner == owner; });
}

void WindowSystemBase::QueueEmptied()
{
    // Only what was queued before: an action that queues another waits for
    // the next empty queue. One at a time from the list itself, since an
    // action may make an owner forget the ones after it.
    const unsigned long long last = lastActionNumber_;
    while (!whenEmpty_.empty() && whenEmpty_.front().number <= last) {
        std::function<void()> action = std::move(whenEmpty_.front().action);
        whenEmpty_.erase(whenEmpty_.begin());
        action();
    }
}

}  // namespace platform
