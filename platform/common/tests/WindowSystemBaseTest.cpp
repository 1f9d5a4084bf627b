// The loop every window system shares, run over a scripted queue: what it
// handles, where a quit request stops it, how an exception from a handler
// comes out, and when the actions waiting for an empty queue run.
#include "platform/common/WindowSystemBase.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/common/CallbackGuard.h"

namespace {

using platform::CallbackGuard;

// A queue of handlers standing for the system's messages. Waiting takes the
// next message that "arrives" from `later`.
class ScriptedWindowSystem final : public platform::WindowSystemBase {
public:
    // Messages already waiting. DispatchNextImpl takes them from the front, one per call.
    std::deque<std::function<void()>> queue;
    // Messages still to come. Each WaitForMessageImpl moves one into `queue`, and an empty `later`
    // makes the wait throw, so a loop that would block for ever fails the test instead.
    std::deque<std::function<void()>> later;
    // Handlers, waits, wakes and titles append here in the order they happen, and the tests
    // compare the whole sequence.
    std::vector<std::string> log;
    // Counts every start attempt, including the ones that fail.
    int initializeCalls = 0;
    bool failInitialize = false;

    // The loop's tests need no timers nor workers.
    std::unique_ptr<platform::Timer> StartTimer(unsigned, std::function<void()>) override { return nullptr; }
    void StartWorker(std::function<void()>) override {}
    void RunOnGuiThread(std::function<void()>) override {}

private:
    void InitializeImpl() override
    {
        ++initializeCalls;
        if (failInitialize) throw std::runtime_error("no display");
    }
    void SetApplicationTitleImpl(const std::string& title) override { log.push_back("title " + title); }
    void MinimizeApplicationImpl() override {}
    void BringApplicationToFrontImpl() override {}
    std::unique_ptr<platform::NativeWindow> CreateMainWindowImpl(int, int, platform::SurfaceView,
                                                                 platform::WindowEvents&) override
    {
        return nullptr;
    }
    void VirtualScreenSizeImpl(int&, int&) override {}
    platform::Rect WorkAreaForNewWindowImpl() override { return {}; }
    int ShowMessageBoxImpl(const std::string&, const std::string&, unsigned) override { return platform::idOk; }
    // Returning false tells the loop the queue is empty, which is when the idle callback and the
    // actions waiting for an empty queue run.
    bool DispatchNextImpl() override
    {
        if (queue.empty()) return false;
        // The handler leaves the queue before it runs, so one that throws is not handled again by
        // the next loop.
        auto handler = std::move(queue.front());
        queue.pop_front();
        // As the system would call a handler: through the guard.
        CallbackGuard::Run(handler);
        return true;
    }
    void WaitForMessageImpl() override
    {
        log.push_back("wait");
        if (later.empty()) throw std::logic_error("the loop would wait for ever");
        queue.push_back(std::move(later.front()));
        later.pop_front();
    }
    // PostQuit reaches this method, so each quit request appears as one "wake" in the log.
    void WakeImpl() override { log.push_back("wake"); }
};

TEST(WindowSystemBaseLoop, HandlesTheQueueThenRunsIdleThenWaits)
{
    ScriptedWindowSystem system;
    system.queue = {[&] { system.log.push_back("a"); }, [&] { system.log.push_back("b"); }};
    system.later = {[&] { system.log.push_back("c"); }, [&] { system.PostQuit(); }};
    system.RunMessageLoop([&] { system.log.push_back("idle"); });
    // Trace: a and b are handled, the queue empties and idle runs, then the wait brings c. After c
    // comes idle again, and the next wait brings PostQuit, which logs "wake". The loop then stops
    // without a third idle.
    EXPECT_EQ(system.log, (std::vector<std::string>{"a", "b", "idle", "wait", "c", "idle", "wait", "wake"}));
    EXPECT_EQ(system.initializeCalls, 1) << "the loop starts the system when nobody has";
}

// A click that follows Esc must not start anything.
TEST(WindowSystemBaseLoop, AQuitRequestStopsTheLoopBeforeTheInputQueuedBehindIt)
{
    ScriptedWindowSystem system;
    system.queue = {[&] { system.PostQuit(); }, [&] { system.log.push_back("click"); }};
    system.RunMessageLoop([&] { system.log.push_back("idle"); });
    // The quit was handled first and logged "wake", and the loop ended with the click still
    // queued.
    EXPECT_EQ(system.log, std::vector<std::string>{"wake"});
    EXPECT_EQ(system.queue.size(), 1u);

    // The request was taken: the next loop handles the click and runs until
    // the next request.
    system.later = {[&] { system.PostQuit(); }};
    // A null idle callback is allowed here. The click is handled, the empty queue makes the loop
    // wait, and the quit it receives ends the loop.
    system.RunMessageLoop(nullptr);
    EXPECT_EQ(system.log, (std::vector<std::string>{"wake", "click", "wait", "wake"}));
}

TEST(WindowSystemBaseLoop, AQuitRequestFromIdleEndsTheLoopWithoutWaiting)
{
    ScriptedWindowSystem system;
    // The quit requested from idle ends the loop before it reaches a wait, so "wake" is the only
    // entry.
    system.RunMessageLoop([&] { system.PostQuit(); });
    EXPECT_EQ(system.log, std::vector<std::string>{"wake"});
}

TEST(WindowSystemBaseLoop, AnExceptionFromAHandlerComesOutOfTheLoop)
{
    ScriptedWindowSystem system;
    system.queue = {[] { throw std::runtime_error("handler failed"); }, [&] { system.log.push_back("after"); }};
    EXPECT_THROW(system.RunMessageLoop(nullptr), std::runtime_error);
    // The exception passes through the guard and the loop, so "after" is never handled.
    EXPECT_EQ(system.log, std::vector<std::string>{});

    system.queue = {[] { throw std::runtime_error("handler failed"); }};
    EXPECT_THROW(system.ProcessPendingMessages(), std::runtime_error);
}

TEST(WindowSystemBaseLoop, ProcessPendingMessagesHandlesAllThatIsQueuedAndNeverWaits)
{
    ScriptedWindowSystem system;
    system.queue = {[&] { system.log.push_back("a"); }, [&] { system.log.push_back("b"); }};
    system.ProcessPendingMessages();
    EXPECT_EQ(system.log, (std::vector<std::string>{"a", "b"}));
}

TEST(WindowSystemBaseStartUp, StartsOnceAndTriesAgainAfterAFailure)
{
    ScriptedWindowSystem system;
    system.failInitialize = true;
    EXPECT_THROW(system.Initialize(), std::runtime_error);
    // Calls that need the system start it first, so a failed start makes SetApplicationTitle throw
    // as well, before its Impl can log anything.
    EXPECT_THROW(system.SetApplicationTitle("x"), std::runtime_error);
    EXPECT_EQ(system.log, std::vector<std::string>{});

    system.failInitialize = false;
    system.SetApplicationTitle("World of Warcraft");
    system.Initialize();
    int width = 0, height = 0;
    system.VirtualScreenSize(width, height);
    // Three attempts: two failed, then the successful one made by SetApplicationTitle. The later
    // Initialize and VirtualScreenSize calls do not start the system again.
    EXPECT_EQ(system.initializeCalls, 3);
    EXPECT_EQ(system.log, std::vector<std::string>{"title World of Warcraft"});
}

TEST(WindowSystemBaseWhenQueueEmpty, RunsOnceTheMessagesQueuedBeforeHaveBeenHandled)
{
    ScriptedWindowSystem system;
    // Only its address is used, as the key that Forget matches against.
    const int owner = 0;
    system.queue = {[&] {
                        system.log.push_back("paint");
                        // Registered while "more" is still queued, so the action waits until
                        // "more" has been handled.
                        system.WhenQueueEmpty(&owner, [&] { system.log.push_back("on screen"); });
                    },
                    [&] { system.log.push_back("more"); }};
    system.later = {[&] { system.PostQuit(); }};
    system.RunMessageLoop([&] { system.log.push_back("idle"); });
    // Trace: paint registers the action, more is handled, and the empty queue runs "on screen"
    // before idle. Then the wait brings the quit.
    EXPECT_EQ(system.log, (std::vector<std::string>{"paint", "more", "on screen", "idle", "wait", "wake"}));
}

TEST(WindowSystemBaseWhenQueueEmpty, AnActionQueuedByAnActionWaitsForTheNextEmptyQueue)
{
    ScriptedWindowSystem system;
    const int owner = 0;
    system.WhenQueueEmpty(&owner, [&] {
        system.log.push_back("first");
        system.WhenQueueEmpty(&owner, [&] { system.log.push_back("second"); });
    });
    // An action registered while the actions run waits for the next empty queue, not the current
    // one.
    system.ProcessPendingMessages();
    EXPECT_EQ(system.log, std::vector<std::string>{"first"});
    system.ProcessPendingMessages();
    EXPECT_EQ(system.log, (std::vector<std::string>{"first", "second"}));
}

TEST(WindowSystemBaseWhenQueueEmpty, AForgottenOwnersActionsNeverRun)
{
    ScriptedWindowSystem system;
    const int gone = 0, staying = 0;
    system.WhenQueueEmpty(&staying, [&] {
        system.log.push_back("staying");
        // The action for `gone` is already registered for this same round, and it must still not
        // run.
        system.Forget(&gone);  // as a window destroyed by an earlier action
    });
    system.WhenQueueEmpty(&gone, [&] { system.log.push_back("gone"); });
    system.ProcessPendingMessages();
    EXPECT_EQ(system.log, std::vector<std::string>{"staying"});
}

// A quit request ends the loop before the queue is worked off, so nothing
// waiting for an empty queue runs.
TEST(WindowSystemBaseWhenQueueEmpty, NothingRunsWhenTheLoopEndsOnARequest)
{
    ScriptedWindowSystem system;
    const int owner = 0;
    system.WhenQueueEmpty(&owner, [&] { system.log.push_back("action"); });
    // The quit is requested before the loop starts. The loop then stops without dispatching
    // anything or running the waiting action, and "wake" comes from PostQuit itself.
    system.PostQuit();
    system.RunMessageLoop(nullptr);
    EXPECT_EQ(system.log, std::vector<std::string>{"wake"});
}

}  // namespace
