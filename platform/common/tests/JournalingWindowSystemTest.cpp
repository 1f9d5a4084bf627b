// The journal as the end-to-end tests read it: what each call of the window
// system writes, in which order against the call itself, and that the calls
// still reach the wrapped system.
#include "platform/common/JournalingWindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/testing/FakeWindowSystem.h"

namespace {

using platform::JournalingWindowSystem;
using platform::testing::FakeNativeWindow;
using platform::testing::FakeWindowSystem;

// Each test gets a journal file named after the process id and set in the environment for the
// test's length; the fixture's fake system is wrapped by the journaling one, which passes each
// call on to it.
class JournalingWindowSystemTest : public ::testing::Test {
protected:
    JournalingWindowSystemTest()
        : path_(std::filesystem::temp_directory_path() / ("tolv-journaling-" + std::to_string(::getpid()) + ".txt"))
    {
        // Removing any file already there makes Lines() show only what this test wrote.
        std::filesystem::remove(path_);
        ::setenv("TOLVENDRIK_TEST_JOURNAL", path_.c_str(), 1);
    }
    ~JournalingWindowSystemTest() override
    {
        ::unsetenv("TOLVENDRIK_TEST_JOURNAL");
        // All tests of one process share this file name, so the file is removed both on entry and
        // on exit.
        std::filesystem::remove(path_);
    }

    std::vector<std::string> Lines() const
    {
        std::ifstream in(path_);
        std::vector<std::string> lines;
        // getline drops each line break, so the expected lines carry none; a missing file gives no
        // lines at all.
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::filesystem::path path_;
    FakeWindowSystem inner_;
    // Declared after inner_, so the wrapped fake is built first and is destroyed after the
    // wrapper.
    JournalingWindowSystem journaling_{inner_};
    platform::testing::IgnoredWindowEvents events_;
    std::uint32_t pixel_ = 0;
};

TEST_F(JournalingWindowSystemTest, WritesTheLinesOfAStartAndPassesEveryCallOn)
{
    journaling_.Initialize();
    journaling_.SetApplicationTitle("Tolvendrik 3.3.5.12340");
    auto window = journaling_.CreateMainWindow(806, 633, {&pixel_, 1, 1}, events_);
    FakeNativeWindow* inner = inner_.LastWindow();
    ASSERT_NE(inner, nullptr);
    window->SetCaption("Tolvendrik 3.3.5.12340");
    window->SetShape({{0, 5, 806, 633}});
    window->ShowAt(557, 223);
    // ShowAt must have set the fake window's first-paint callback; calling it acts as the system's
    // first frame.
    ASSERT_TRUE(inner->firstPainted) << "the journal asks the window for its first frame";
    inner->firstPainted();
    journaling_.MinimizeApplication();
    int width = 0, height = 0;
    journaling_.VirtualScreenSize(width, height);
    journaling_.PostQuit();
    // The loop is entered with the quit already posted, so it ends without waiting and "quit" is
    // the last line.
    journaling_.RunMessageLoop([] {});

    // Initialize, the shape and the screen size write no line; only the events the tests wait for
    // do.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"title\tTolvendrik 3.3.5.12340", "caption\tTolvendrik 3.3.5.12340",
                                                 "shown\t557\t223", "painted", "minimized", "quit"}));
    EXPECT_EQ(inner_.initializeCalls, 1);
    EXPECT_EQ(inner_.titles, std::vector<std::string>{"Tolvendrik 3.3.5.12340"});
    EXPECT_EQ(inner->caption, "Tolvendrik 3.3.5.12340");
    EXPECT_EQ(inner->shapeCalls, 1);
    EXPECT_TRUE(inner->shown);
    EXPECT_EQ(inner->shownLeft, 557);
    EXPECT_EQ(inner->shownTop, 223);
    EXPECT_EQ(inner_.minimizeCalls, 1);
    // The values the fake gives for the virtual screen, passed back through the wrapper.
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    EXPECT_EQ(inner_.quitPosted, 1);
    EXPECT_EQ(inner_.loopRuns, 1);
}

// Answers false to each navigation and ignores input: the test needs a view to navigate, not its
// events.
struct NoBrowserEvents : platform::BrowserEvents {
    bool BrowserBeforeNavigate(const std::string&, bool) override { return false; }
    void BrowserUserInput() override {}
};

// A minimised start: the test reads from the journal that no page was asked
// for before the restore, and that the window came after it.
TEST_F(JournalingWindowSystemTest, NavigateRequestsAndTheRestoreAreWrittenInTheirOrder)
{
    inner_.startsMinimized = true;
    // The wrapper reports what the wrapped fake says.
    EXPECT_TRUE(journaling_.StartsMinimized());
    auto window = journaling_.CreateMainWindow(806, 633, {&pixel_, 1, 1}, events_);
    NoBrowserEvents browserEvents;
    auto view = window->CreateBrowserView({3, 30, 803, 510}, browserEvents);
    ASSERT_NE(view, nullptr);
    std::vector<std::string> whenRestored;
    // The journal is read inside the callback, so it shows what was written before the restore
    // action ran; the navigate line must come after "restored".
    journaling_.WhenApplicationRestored([&] {
        whenRestored = Lines();
        view->Navigate("http://tolvendrik.com/launcher.php");
    });
    journaling_.MinimizeApplication();
    // Restoring the fake runs the action given to WhenApplicationRestored.
    inner_.Restore();

    EXPECT_EQ(whenRestored, (std::vector<std::string>{"minimized", "restored"}));
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"minimized", "restored", "navigate\thttp://tolvendrik.com/launcher.php"}));
    ASSERT_EQ(inner_.LastWindow()->browsers.size(), 1u);
    EXPECT_EQ(inner_.LastWindow()->browsers[0]->navigations,
              std::vector<std::string>{"http://tolvendrik.com/launcher.php"});
}

// A test waits for the box's line while the box is up: the line must be
// there before the box shows, and the box's answer comes back.
TEST_F(JournalingWindowSystemTest, TheMessageBoxLineIsWrittenBeforeTheBoxShows)
{
    std::vector<std::string> whileShown;
    // Reading the journal from inside the fake's box shows what was written before the box
    // appeared.
    inner_.onMessageBox = [&](const platform::testing::RecordedMessageBox&) { whileShown = Lines(); };
    const int answer = journaling_.ShowMessageBox("Disk full\nTry again.", "Tolvendrik", platform::mbIconError);

    // Fields are the event name, the flags as a number, the caption, then the text; the text's
    // line break is escaped so the event stays on one line.
    EXPECT_EQ(whileShown, std::vector<std::string>{"messagebox\t16\tTolvendrik\tDisk full\\nTry again."});
    EXPECT_EQ(answer, platform::idOk);
    ASSERT_EQ(inner_.messageBoxes.size(), 1u);
    EXPECT_EQ(inner_.messageBoxes[0].text, "Disk full\nTry again.");
}

// "quit" says the loop has ended, not that it was asked to end.
TEST_F(JournalingWindowSystemTest, QuitIsWrittenWhenTheLoopHasEnded)
{
    std::vector<std::string> duringLoop;
    // The fake runs this script as its loop; posting the quit from within it checks that the line
    // waits for the loop to end.
    inner_.script = [&](const std::function<void()>&) {
        journaling_.PostQuit();
        duringLoop = Lines();
    };
    journaling_.RunMessageLoop([] {});
    // No line yet: PostQuit by itself writes nothing.
    EXPECT_EQ(duringLoop, std::vector<std::string>{});
    EXPECT_EQ(Lines(), std::vector<std::string>{"quit"});
}

TEST_F(JournalingWindowSystemTest, OneFirstFrameIsOnePaintedLineAndTheCallerStillHearsOfIt)
{
    auto window = journaling_.CreateMainWindow(806, 633, {&pixel_, 1, 1}, events_);
    int heard = 0;
    window->WhenFirstPainted([&] { ++heard; });
    // The fake's own first-paint hook must lead both to the journal line and to the caller's
    // WhenFirstPainted action.
    inner_.LastWindow()->firstPainted();
    EXPECT_EQ(Lines(), std::vector<std::string>{"painted"});
    EXPECT_EQ(heard, 1);
}

TEST_F(JournalingWindowSystemTest, WithoutTheVariableNothingIsWrittenAndTheCallsStillPass)
{
    ::unsetenv("TOLVENDRIK_TEST_JOURNAL");
    // The variable was unset after the fixture set it, so Write finds no path and no file is
    // created.
    journaling_.SetApplicationTitle("World of Warcraft");
    journaling_.ShowMessageBox("text", "caption", platform::mbOk);
    EXPECT_FALSE(std::filesystem::exists(path_));
    EXPECT_EQ(inner_.titles, std::vector<std::string>{"World of Warcraft"});
    EXPECT_EQ(inner_.messageBoxes.size(), 1u);
}

}  // namespace
