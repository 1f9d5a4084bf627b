// A headless window system for tests: records what the program asks of the
// windowing side (message boxes, titles, quit requests, window operations) and
// lets a test drive the message loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/WindowSystem.h"

namespace platform::testing {

// A window's events with nowhere to go, for tests and benchmarks whose window
// only has to be there.
struct IgnoredWindowEvents : WindowEvents {
    void HostMouseDown(MouseButton, std::uint32_t, int, int, bool) override {}
    void HostMouseMove(std::uint32_t, int, int) override {}
    void HostMouseUp(MouseButton, std::uint32_t, int, int) override {}
    void HostMouseLeft() override {}
    void HostKeyChar(char) override {}
    void HostCloseRequested() override {}
};

class FakeBrowserView : public BrowserView {
public:
    explicit FakeBrowserView(BrowserEvents& events, Rect bounds) : events(events), bounds(bounds) {}
    void Navigate(const std::string& url) override
    {
        navigations.push_back(url);
        if (!navigateError.empty()) throw std::runtime_error(navigateError);
    }

    BrowserEvents& events;
    // When set, each request fails with this message, as a system's browser
    // that refuses one does.
    std::string navigateError;
    Rect bounds;
    std::vector<std::string> navigations;
};

class FakeNativeWindow : public NativeWindow {
public:
    FakeNativeWindow(int width, int height, SurfaceView surface, WindowEvents& events)
        : width(width), height(height), surface(surface), events(events)
    {
    }

    void SetCaption(const std::string& text) override { caption = text; }
    void SetShape(const std::vector<Rect>& region) override
    {
        shape = region;
        ++shapeCalls;
    }
    void SetIcon(const std::vector<IconImage>& images) override { icon = images; }
    void ShowAt(int left, int top) override
    {
        shown = true;
        shownLeft = left;
        shownTop = top;
        ++showCalls;
    }
    void Hide() override { shown = false; }
    void PresentNow(const Rect& area) override { presented.push_back(area); }
    void Invalidate(const Rect& area) override { invalidated.push_back(area); }
    void ReleaseMouseCapture() override { ++captureReleases; }
    void BeginSystemMove() override { ++systemMoves; }
    std::unique_ptr<BrowserView> CreateBrowserView(const Rect& bounds, BrowserEvents& browserEvents) override
    {
        auto view = std::make_unique<FakeBrowserView>(browserEvents, bounds);
        browsers.push_back(view.get());
        return view;
    }
    void WhenFirstPainted(std::function<void()> painted) override { firstPainted = std::move(painted); }

    int width, height;
    SurfaceView surface;
    WindowEvents& events;

    std::string caption;
    std::vector<Rect> shape;
    int shapeCalls = 0;
    std::vector<IconImage> icon;
    bool shown = false;
    int shownLeft = 0, shownTop = 0, showCalls = 0;
    std::vector<Rect> presented, invalidated;
    int captureReleases = 0;
    int systemMoves = 0;
    std::vector<FakeBrowserView*> browsers;  // owned by the caller of CreateBrowserView
    std::function<void()> firstPainted;      // a test calls it to play the first frame
};

// A monitor of the fake desktop: its whole rectangle and its work area (less
// task bars and docks), in desktop coordinates.
struct FakeMonitor {
    Rect bounds;
    Rect workArea;
};

struct RecordedMessageBox {
    std::string text;
    std::string caption;
    unsigned flags = 0;
};

class FakeWindowSystem : public WindowSystem {
public:
    void Initialize() override { ++initializeCalls; }
    void SetApplicationTitle(const std::string& title) override { titles.push_back(title); }
    void MinimizeApplication() override { ++minimizeCalls; }
    void BringApplicationToFront() override { ++bringToFrontCalls; }
    bool StartsMinimized() override { return startsMinimized; }
    void WhenApplicationRestored(std::function<void()> restored) override { onRestored = std::move(restored); }
    // The user restores the application.
    void Restore()
    {
        if (onRestored) std::exchange(onRestored, nullptr)();
    }

    std::unique_ptr<NativeWindow> CreateMainWindow(int width, int height, SurfaceView surface,
                                                   WindowEvents& events) override
    {
        auto window = std::make_unique<FakeNativeWindow>(width, height, surface, events);
        windows.push_back(window.get());
        return window;
    }

    void VirtualScreenSize(int& width, int& height) override
    {
        width = screenWidth;
        height = screenHeight;
    }

    // The work area of the monitor under the pointer, else the primary's (the
    // first), as the real systems choose.
    Rect WorkAreaForNewWindow() override
    {
        if (monitors.empty()) return {};
        for (const FakeMonitor& monitor : monitors)
            if (pointerKnown && monitor.bounds.Contains(pointerX, pointerY)) return monitor.workArea;
        return monitors.front().workArea;
    }

    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) override
    {
        messageBoxes.push_back({text, caption, flags});
        if (onMessageBox) onMessageBox(messageBoxes.back());
        return idOk;
    }

    // Runs `script` (if any) as the loop's work, with idle between steps;
    // returns when a quit has been posted or the script is done.
    void RunMessageLoop(const std::function<void()>& idle) override
    {
        ++loopRuns;
        if (quitPosted) return;
        idle();
        if (script) script(idle);
    }
    void PostQuit() override { ++quitPosted; }
    void ProcessPendingMessages() override { RunHandedOver(); }

    // Timers run on the fake's own clock, which only AdvanceTime moves.
    std::unique_ptr<Timer> StartTimer(unsigned milliseconds, std::function<void()> tick) override
    {
        auto entry = std::make_shared<TimerEntry>(TimerEntry{milliseconds, now + milliseconds, std::move(tick), true});
        timers_.push_back(entry);
        return std::make_unique<FakeTimer>(entry);
    }
    // Lets `milliseconds` pass: every tick that falls due runs, in the
    // order of its time.
    void AdvanceTime(unsigned long long milliseconds)
    {
        const unsigned long long end = now + milliseconds;
        for (;;) {
            std::shared_ptr<TimerEntry> next;
            for (const auto& t : timers_)
                if (t->running && t->due <= end && (!next || t->due < next->due)) next = t;
            if (!next) break;
            now = next->due;
            next->due += next->interval ? next->interval : 1;
            auto tick = next->tick;  // the tick may destroy its timer
            tick();
        }
        now = end;
        std::erase_if(timers_, [](const auto& t) { return !t->running; });
    }
    // Timers not yet destroyed.
    std::size_t RunningTimers() const
    {
        std::size_t n = 0;
        for (const auto& t : timers_) n += t->running ? 1 : 0;
        return n;
    }

    // Workers wait until a test runs them, on its own thread.
    void StartWorker(std::function<void()> work) override { workers.push_back(std::move(work)); }
    void RunWorkers()
    {
        auto started = std::move(workers);
        workers.clear();
        for (auto& work : started) work();
    }
    // Handed-over actions wait in a queue (any thread may add to it) until a
    // test runs them: all of them, or the next one.
    void RunOnGuiThread(std::function<void()> action) override
    {
        std::lock_guard lock(handOverLock_);
        handedOver_.push_back(std::move(action));
    }
    bool RunNextHandedOver()
    {
        std::function<void()> action;
        {
            std::lock_guard lock(handOverLock_);
            if (handedOver_.empty()) return false;
            action = std::move(handedOver_.front());
            handedOver_.erase(handedOver_.begin());
        }
        action();
        return true;
    }
    void RunHandedOver()
    {
        while (RunNextHandedOver()) {
        }
    }

    FakeNativeWindow* LastWindow() const { return windows.empty() ? nullptr : windows.back(); }

    int screenWidth = 1920, screenHeight = 1080;
    // One 1920 x 1080 monitor with a task bar of 40 pixels at its bottom,
    // and no pointer.
    std::vector<FakeMonitor> monitors{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};
    bool pointerKnown = false;
    int pointerX = 0, pointerY = 0;
    int initializeCalls = 0, minimizeCalls = 0, bringToFrontCalls = 0, loopRuns = 0, quitPosted = 0;
    bool startsMinimized = false;
    std::function<void()> onRestored;
    std::vector<std::string> titles;
    std::vector<RecordedMessageBox> messageBoxes;
    std::function<void(const RecordedMessageBox&)> onMessageBox;
    std::function<void(const std::function<void()>& idle)> script;
    std::vector<std::function<void()>> workers;  // started, not yet run
    std::vector<FakeNativeWindow*> windows;  // owned by the forms that asked for them
    unsigned long long now = 0;              // the timers' clock, in milliseconds

private:
    struct TimerEntry {
        unsigned interval;
        unsigned long long due;
        std::function<void()> tick;
        bool running;
    };
    struct FakeTimer : Timer {
        explicit FakeTimer(std::shared_ptr<TimerEntry> entry) : entry(std::move(entry)) {}
        ~FakeTimer() override { entry->running = false; }
        std::shared_ptr<TimerEntry> entry;
    };
    std::vector<std::shared_ptr<TimerEntry>> timers_;
    std::mutex handOverLock_;
    std::vector<std::function<void()>> handedOver_;
};

// Installs a window system for the lifetime of a test and removes it after.
class ScopedWindowSystem {
public:
    explicit ScopedWindowSystem(WindowSystem& ws) { InstallWindowSystem(&ws); }
    ~ScopedWindowSystem() { InstallWindowSystem(nullptr); }
    ScopedWindowSystem(const ScopedWindowSystem&) = delete;
    ScopedWindowSystem& operator=(const ScopedWindowSystem&) = delete;
};

}  // namespace platform::testing
