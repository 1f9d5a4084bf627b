// A window system that writes the test journal (TestJournal.h) around
// another one: every call goes on to the wrapped system, and the events the
// end-to-end tests wait for are written down as they happen. The main
// windows it hands out are wrapped alike.
//
// Lines, with their fields:
//   title      <application title>           after the title is set
//   caption    <window caption>              after the caption is set
//   minimized                                after the application is minimised
//   restored                                 when the user restores the application, before
//                                            what waits for that runs
//   shown      <left> <top>                  after the window is placed and shown
//   navigate   <address>                     before the browser is asked to navigate
//   painted                                  once the first frame is on the screen
//   messagebox <flags> <caption> <text>      before the box shows: it blocks until answered
//   quit                                     when a message loop has ended
//
// Only test builds install it (the program entry, under TOLV_TEST_JOURNAL):
// the system's own window systems know nothing of the journal.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/WindowSystem.h"

namespace platform {

class JournalingWindowSystem final : public WindowSystem {
public:
    // Wraps `inner`, which must outlive this object.
    explicit JournalingWindowSystem(WindowSystem& inner);
    // Wraps `inner` and owns it.
    explicit JournalingWindowSystem(std::unique_ptr<WindowSystem> inner);
    JournalingWindowSystem(const JournalingWindowSystem&) = delete;
    JournalingWindowSystem& operator=(const JournalingWindowSystem&) = delete;

    void Initialize() override;
    void SetApplicationId(const std::string& id) override;
    void SetBrowserCompositing(bool enabled) override;
    void SetApplicationTitle(const std::string& title) override;
    void MinimizeApplication() override;
    void BringApplicationToFront() override;
    bool StartsMinimized() override;
    void WhenApplicationRestored(std::function<void()> restored) override;
    std::unique_ptr<NativeWindow> CreateMainWindow(int width, int height, SurfaceView surface,
                                                   WindowEvents& events) override;
    void VirtualScreenSize(int& width, int& height) override;
    Rect WorkAreaForNewWindow() override;
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    void RunMessageLoop(const std::function<void()>& idle) override;
    void PostQuit() override;
    void ProcessPendingMessages() override;
    std::unique_ptr<Timer> StartTimer(unsigned milliseconds, std::function<void()> tick) override;
    void StartWorker(std::function<void()> work) override { inner_.StartWorker(std::move(work)); }
    void RunOnGuiThread(std::function<void()> action) override { inner_.RunOnGuiThread(std::move(action)); }

private:
    std::unique_ptr<WindowSystem> owned_;
    WindowSystem& inner_;
};

}  // namespace platform
