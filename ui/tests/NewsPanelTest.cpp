// The news panel's rule: the launcher's own navigation to its page passes,
// every later one is cancelled, and web addresses among them go to the
// desktop's default browser.
#include "ui/NewsPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/WebBrowser.h"
#include "platform/testing/FakePlatform.h"
#include "platform/testing/FakeWindowSystem.h"

namespace ui {
namespace {

using platform::testing::ShellCall;

// --- Web addresses ------------------------------------------------------------

TEST(IsWebAddress, LooksOnlyAtTheLettersBeforeTheFirstColonWithoutRegardToCase)
{
    struct Case {
        const char* url;
        bool web;
    };
    const Case cases[] = {
        {"http://tolvendrik.com/news", true},
        {"https://tolvendrik.com/news", true},
        {"HTTP://TOLVENDRIK.COM/", true},
        {"HtTpS://tolvendrik.com/", true},
        {"http:", true},
        {"http:relative/path", true},
        {"https://tolvendrik.com/index.php?module=online&x=http:", true},
        {"mailto:support@tolvendrik.com", false},
        {"javascript:alert('http://x')", false},
        {"file:///C:/Games/launcher.html", false},
        {"about:blank", false},
        {"ftp://tolvendrik.com/", false},
        {"httpx://tolvendrik.com/", false},
        {"shttp://tolvendrik.com/", false},
        {"htt://tolvendrik.com/", false},
        {" http://tolvendrik.com/", false},
        {"//tolvendrik.com:80/news", false},
        {"news/http://tolvendrik.com/", false},
        {"C:\\Games\\launcher.html", false},
        // No colon, no scheme.
        {"www.tolvendrik.com", false},
        {"http", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWebAddress(c.url), c.web) << c.url;
}

// --- The panel on a window ------------------------------------------------------

class NewsPanelTest : public ::testing::Test {
protected:
    NewsPanelTest()
    {
        browser->SetBounds(3, 30, 800, 480);
        browser->SetParent(form.get());
        // As the main window binds its browser's event.
        browser->OnBeforeNavigate2 = [this](forms::TObject*, forms::TObject*, const forms::OleVariant& URL,
                                            const forms::OleVariant&, const forms::OleVariant&,
                                            const forms::OleVariant&, const forms::OleVariant&, bool& Cancel) {
            panel.BeforeNavigate(forms::VarToStr(URL), Cancel);
        };
    }

    // The browser view raises its event; true when the navigation was
    // cancelled.
    bool Navigation(const std::string& url)
    {
        auto* window = windows.LastWindow();
        if (window == nullptr || window->browsers.empty()) {
            ADD_FAILURE() << "no browser view";
            return false;
        }
        return window->browsers.front()->events.BrowserBeforeNavigate(url);
    }

    // How the panel hands a web address to the shell: no parameters, no
    // folder, show command 0.
    static std::string WebCall(const std::string& url) { return "ShellOpen(" + url + ", , , 0)"; }

    std::vector<std::string> ShellCalls() const
    {
        std::vector<std::string> calls;
        for (const ShellCall& c : system.shellCalls)
            calls.push_back("ShellOpen(" + c.file + ", " + c.parameters + ", " + c.directory + ", " +
                            std::to_string(c.showCommand) + ")");
        return calls;
    }

    platform::testing::FakePlatform system;
    platform::testing::ScopedPlatform platformScope{system};
    platform::testing::FakeWindowSystem windows;
    platform::testing::ScopedWindowSystem windowScope{windows};
    forms::TApplication application;
    std::unique_ptr<forms::TForm> form = std::make_unique<forms::TForm>(nullptr);
    forms::TWebBrowser* browser = new forms::TWebBrowser(form.get());
    NewsPanel panel;
};

TEST_F(NewsPanelTest, ShowingPointsTheBrowserAtTheLauncherPage)
{
    EXPECT_FALSE(panel.FirstNavigation) << "false when the program starts";

    panel.OnShow(*browser, "http://tolvendrik.com/launcher.php");

    EXPECT_TRUE(panel.FirstNavigation);
    ASSERT_EQ(windows.LastWindow()->browsers.size(), 1u);
    EXPECT_EQ(windows.LastWindow()->browsers.front()->navigations,
              std::vector<std::string>{"http://tolvendrik.com/launcher.php"});
    EXPECT_TRUE(ShellCalls().empty());
}

struct Sequence {
    const char* name;
    const char* launcherURL;
    // The addresses of the before-navigate events after the show, in order.
    std::vector<std::string> navigations;
    std::vector<bool> cancelled;
    std::vector<std::string> openedInBrowser;
};

std::ostream& operator<<(std::ostream& out, const Sequence& s) { return out << s.name; }

class NavigationSequenceTest : public NewsPanelTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(NavigationSequenceTest, OnlyTheFirstPassesAndOnlyWebAddressesAreOpened)
{
    const Sequence& s = GetParam();
    panel.OnShow(*browser, s.launcherURL);

    std::vector<bool> cancelled;
    for (const std::string& url : s.navigations)
        cancelled.push_back(Navigation(url));

    EXPECT_EQ(cancelled, s.cancelled);
    std::vector<std::string> expected;
    for (const std::string& url : s.openedInBrowser)
        expected.push_back(WebCall(url));
    EXPECT_EQ(ShellCalls(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Panel, NavigationSequenceTest,
    ::testing::Values(
        Sequence{"WebLinksOpenOutsideOncePerEvent",
                 "http://tolvendrik.com/launcher.php",
                 {"http://tolvendrik.com/launcher.php", "http://tolvendrik.com/news/1",
                  "https://forum.tolvendrik.com/", "http://tolvendrik.com/news/1"},
                 {false, true, true, true},
                 {"http://tolvendrik.com/news/1", "https://forum.tolvendrik.com/", "http://tolvendrik.com/news/1"}},
        Sequence{"CapitalSchemeIsWeb",
                 "http://tolvendrik.com/launcher.php",
                 {"http://tolvendrik.com/launcher.php", "HTTP://TOLVENDRIK.COM/NEWS", "HtTpS://tolvendrik.com/"},
                 {false, true, true},
                 {"HTTP://TOLVENDRIK.COM/NEWS", "HtTpS://tolvendrik.com/"}},
        Sequence{"OtherSchemesAreDropped",
                 "http://tolvendrik.com/launcher.php",
                 {"http://tolvendrik.com/launcher.php", "mailto:support@tolvendrik.com", "javascript:void(0)",
                  "file:///C:/Windows/", "about:blank", "www.tolvendrik.com"},
                 {false, true, true, true, true, true},
                 {}},
        // The first event passes whatever it carries: it is the launcher's own.
        Sequence{"TheLauncherPagePassesWhateverItsScheme",
                 "file:///C:/Games/World of Warcraft/launcher.html",
                 {"file:///C:/Games/World%20of%20Warcraft/launcher.html", "http://tolvendrik.com/"},
                 {false, true},
                 {"http://tolvendrik.com/"}},
        // Frames, refreshes and scripts raise the same event: no exception.
        Sequence{"AFrameOfTheLauncherPageIsALaterNavigation",
                 "http://tolvendrik.com/launcher.php",
                 {"http://tolvendrik.com/launcher.php", "http://tolvendrik.com/frame.html", "about:blank"},
                 {false, true, true},
                 {"http://tolvendrik.com/frame.html"}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

TEST_F(NewsPanelTest, NothingPassesBeforeTheWindowIsShown)
{
    form->HandleNeeded();

    EXPECT_TRUE(Navigation("http://tolvendrik.com/launcher.php"));
    EXPECT_EQ(ShellCalls(), std::vector<std::string>{WebCall("http://tolvendrik.com/launcher.php")});
}

TEST_F(NewsPanelTest, ShowingTheWindowAnewLetsOneMoreNavigationThrough)
{
    panel.OnShow(*browser, "http://tolvendrik.com/launcher.php");
    Navigation("http://tolvendrik.com/launcher.php");

    panel.OnShow(*browser, "http://tolvendrik.com/launcher.php");

    EXPECT_FALSE(Navigation("http://tolvendrik.com/launcher.php"));
    EXPECT_TRUE(Navigation("http://tolvendrik.com/launcher.php"));
}

TEST_F(NewsPanelTest, TheFirstNavigationLeavesCancelAsItWas)
{
    panel.FirstNavigation = true;
    bool cancel = true;

    panel.BeforeNavigate("http://tolvendrik.com/launcher.php", cancel);

    EXPECT_TRUE(cancel);
    EXPECT_FALSE(panel.FirstNavigation);
    EXPECT_TRUE(ShellCalls().empty());
}

}  // namespace
}  // namespace ui
