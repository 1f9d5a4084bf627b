// What the window systems of every operating system share: the start-up that
// happens once, the message loop, the quit request and the moment the queue
// runs empty. The public calls live here; a backend supplies the system's own
// calls through the *Impl hooks and never writes a loop of its own, so the
// loop's rules (a quit request beats queued input, an exception from a
// handler comes out of the loop) hold alike on every system.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/WindowSystem.h"

namespace platform {

class WindowSystemBase : public WindowSystem {
public:
    WindowSystemBase() = default;
    ~WindowSystemBase() override = default;
    WindowSystemBase(const WindowSystemBase&) = delete;
    WindowSystemBase& operator=(const WindowSystemBase&) = delete;

    // Runs InitializeImpl once; a start-up that throws is tried again by the
    // next call.
    void Initialize() final;
    void SetApplicationTitle(const std::string& title) final;
    void MinimizeApplication() final;
    void BringApplicationToFront() final;
    std::unique_ptr<NativeWindow> CreateMainWindow(int width, int height, SurfaceView surface,
                                                   WindowEvents& events) final;
    void VirtualScreenSize(int& width, int& height) final;
    Rect WorkAreaForNewWindow() final;
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) final;
    // An exception that escapes an event handler ends the loop and comes out
    // of RunMessageLoop (or ProcessPendingMessages) once the system has
    // returned.
    void RunMessageLoop(const std::function<void()>& idle) final;
    // A flag, not a message of the system: a quit message in the queue would
    // also end the next modal loop, so a message box shown after the request
    // (the game folder check of a second copy) would vanish unread. The
    // system is only woken.
    void PostQuit() final;
    void ProcessPendingMessages() final;

    // Runs `action` the next time this loop finds the queue empty: after the
    // messages queued now, and the work they bring, have been handled (a
    // paint among them has reached the screen). Actions queued for `owner`
    // are dropped by Forget(owner), which an owner calls as it goes away.
    void WhenQueueEmpty(const void* owner, std::function<void()> action);
    void Forget(const void* owner);

protected:
    // For backends whose system has a quit message of its own: taking one is
    // a quit request.
    void TakeSystemQuit() { quitRequested_ = true; }

private:
    // The system's start-up for this thread; may throw when there is no
    // display to start on.
    virtual void InitializeImpl() = 0;
    virtual void SetApplicationTitleImpl(const std::string& title) = 0;
    virtual void MinimizeApplicationImpl() = 0;
    virtual void BringApplicationToFrontImpl() = 0;
    virtual std::unique_ptr<NativeWindow> CreateMainWindowImpl(int width, int height, SurfaceView surface,
                                                               WindowEvents& events) = 0;
    virtual void VirtualScreenSizeImpl(int& width, int& height) = 0;
    virtual Rect WorkAreaForNewWindowImpl() = 0;
    virtual int ShowMessageBoxImpl(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // Handles the next queued message; false when none is queued (or the
    // system's quit message was taken).
    virtual bool DispatchNextImpl() = 0;
    // Blocks until a message arrives; may handle it too.
    virtual void WaitForMessageImpl() = 0;
    // Makes a WaitForMessageImpl that blocks, in this thread or later,
    // return.
    virtual void WakeImpl() = 0;

    void EnsureInitialized();
    // Handles queued messages until the queue is empty or a quit request has
    // been taken.
    void DispatchPending();
    void QueueEmptied();

    bool initialized_ = false;
    std::atomic<bool> quitRequested_ = false;
    struct QueuedAction {
        const void* owner;
        unsigned long long number;
        std::function<void()> action;
    };
    std::vector<QueuedAction> whenEmpty_;
    unsigned long long lastActionNumber_ = 0;
};

}  // namespace platform
