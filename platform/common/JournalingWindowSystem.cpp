/*
 * Wraps another WindowSystem and passes every call through to it unchanged, writing a journal line
 * for the calls a test watches: the title, minimising, restoring, message boxes and the end of the
 * message loop. Windows it creates are wrapped in turn, to journal their caption, their showing
 * and their first frame. Browser views made by those windows are wrapped to journal each
 * navigation. Timers, workers and the other calls go straight to the inner system and leave no
 * line.
 */
#include "platform/common/JournalingWindowSystem.h"

#include <utility>

#include "platform/common/TestJournal.h"

namespace platform {

namespace {

// Owns the inner view and forwards Navigate to it after journalling the address.
class JournalingBrowserView final : public BrowserView {
public:
    explicit JournalingBrowserView(std::unique_ptr<BrowserView> inner) : inner_(std::move(inner)) {}

    // Written before the request: a test that sees no line knows that no
    // page was asked for.
    void Navigate(const std::string& url) override
    {
        TestJournal::Write({"navigate", url});
        inner_->Navigate(url);
    }

private:
    std::unique_ptr<BrowserView> inner_;
};

class JournalingNativeWindow final : public NativeWindow {
public:
    // Registers the journal's own first-paint callback on the inner window at once, so "painted"
    // is written even when no caller asks to hear of the first frame.
    explicit JournalingNativeWindow(std::unique_ptr<NativeWindow> inner) : inner_(std::move(inner))
    {
        inner_->WhenFirstPainted([this] {
            TestJournal::Write({"painted"});
            // std::exchange empties painted_ before the call, so the caller's callback runs at
            // most once, and one that registers again from inside is not wiped out afterwards.
            if (painted_) std::exchange(painted_, nullptr)();
        });
    }

    void SetCaption(const std::string& caption) override
    {
        inner_->SetCaption(caption);
        // Journalled after the inner call, so the line means the caption was already set.
        TestJournal::Write({"caption", caption});
    }
    // Shape, icon, hiding, drawing, capture and moving leave no journal line.
    void SetShape(const std::vector<Rect>& region) override { inner_->SetShape(region); }
    void SetIcon(const std::vector<IconImage>& images) override { inner_->SetIcon(images); }
    void ShowAt(int left, int top) override
    {
        inner_->ShowAt(left, top);
        // Written after ShowAt returns: the window has been placed and made visible at these
        // coordinates.
        TestJournal::Write({"shown", std::to_string(left), std::to_string(top)});
    }
    void Hide() override { inner_->Hide(); }
    void PresentNow(const Rect& area) override { inner_->PresentNow(area); }
    void Invalidate(const Rect& area) override { inner_->Invalidate(area); }
    void ReleaseMouseCapture() override { inner_->ReleaseMouseCapture(); }
    void BeginSystemMove() override { inner_->BeginSystemMove(); }
    std::unique_ptr<BrowserView> CreateBrowserView(const Rect& bounds, BrowserEvents& events) override
    {
        std::unique_ptr<BrowserView> view = inner_->CreateBrowserView(bounds, events);
        // A null view is passed on as it is, without a wrapper.
        if (view == nullptr) return view;
        return std::make_unique<JournalingBrowserView>(std::move(view));
    }
    // The journal holds the wrapped window's one report; a caller of its own
    // hears of the first frame after the journal.
    void WhenFirstPainted(std::function<void()> painted) override { painted_ = std::move(painted); }

private:
    std::unique_ptr<NativeWindow> inner_;
    std::function<void()> painted_;
};

}  // namespace

// Borrows `inner`, which must outlive this object.
JournalingWindowSystem::JournalingWindowSystem(WindowSystem& inner) : inner_(inner) {}

// Takes ownership of `inner` and then works through the owned system.
JournalingWindowSystem::JournalingWindowSystem(std::unique_ptr<WindowSystem> inner)
    : owned_(std::move(inner)), inner_(*owned_)
{
}

void JournalingWindowSystem::Initialize() { inner_.Initialize(); }

void JournalingWindowSystem::SetApplicationId(const std::string& id) { inner_.SetApplicationId(id); }

void JournalingWindowSystem::SetBrowserCompositing(bool enabled) { inner_.SetBrowserCompositing(enabled); }

void JournalingWindowSystem::SetApplicationTitle(const std::string& title)
{
    inner_.SetApplicationTitle(title);
    TestJournal::Write({"title", title});
}

void JournalingWindowSystem::MinimizeApplication()
{
    inner_.MinimizeApplication();
    TestJournal::Write({"minimized"});
}

bool JournalingWindowSystem::StartsMinimized() { return inner_.StartsMinimized(); }

void JournalingWindowSystem::WhenApplicationRestored(std::function<void()> restored)
{
    // The line is written even when the caller's function is empty, and before that function runs.
    inner_.WhenApplicationRestored([restored = std::move(restored)] {
        TestJournal::Write({"restored"});
        if (restored) restored();
    });
}

void JournalingWindowSystem::BringApplicationToFront() { inner_.BringApplicationToFront(); }

std::unique_ptr<NativeWindow> JournalingWindowSystem::CreateMainWindow(int width, int height, SurfaceView surface,
                                                                       WindowEvents& events)
{
    return std::make_unique<JournalingNativeWindow>(inner_.CreateMainWindow(width, height, surface, events));
}

void JournalingWindowSystem::VirtualScreenSize(int& width, int& height) { inner_.VirtualScreenSize(width, height); }

Rect JournalingWindowSystem::WorkAreaForNewWindow() { return inner_.WorkAreaForNewWindow(); }

// Written before the box: a test waits for the line while the box is up.
int JournalingWindowSystem::ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    TestJournal::Write({"messagebox", std::to_string(flags), caption, text});
    return inner_.ShowMessageBox(text, caption, flags);
}

void JournalingWindowSystem::RunMessageLoop(const std::function<void()>& idle)
{
    // The "quit" line marks the return from the loop, not the PostQuit call; an exception coming
    // out of the loop skips it.
    inner_.RunMessageLoop(idle);
    TestJournal::Write({"quit"});
}

void JournalingWindowSystem::PostQuit() { inner_.PostQuit(); }

void JournalingWindowSystem::ProcessPendingMessages() { inner_.ProcessPendingMessages(); }

std::unique_ptr<Timer> JournalingWindowSystem::StartTimer(unsigned milliseconds, std::function<void()> tick)
{
    return inner_.StartTimer(milliseconds, std::move(tick));
}

}  // namespace platform
