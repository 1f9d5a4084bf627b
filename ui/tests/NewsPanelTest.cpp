// The news panel's rule: the launcher's own navigation to its page passes,
// every later one is cancelled, and web addresses among them go to the
// desktop's default browser: one for each user's gesture, and one without a
// gesture for each loaded launcher page.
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
    for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.url), c.web) << c.url;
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
            panel.BeforeNavigate(forms::VarToStr(URL), browser->NavigationUserGesture(), Cancel);
        };
        browser->OnUserInput = [this](forms::TObject*) { panel.UserInput(); };
    }

    // The browser view raises its event; true when the navigation was
    // cancelled.
    bool Navigation(const std::string& url, bool userGesture = false)
    {
        platform::BrowserEvents* events = Events();
        return events != nullptr && events->BrowserBeforeNavigate(url, userGesture);
    }

    // A click or key in the browser.
    void Input()
    {
        if (platform::BrowserEvents* events = Events()) events->BrowserUserInput();
    }

    platform::BrowserEvents* Events()
    {
        auto* window = windows.LastWindow();
        if (window == nullptr || window->browsers.empty()) {
            ADD_FAILURE() << "no browser view";
            return nullptr;
        }
        return &window->browsers.front()->events;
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

// One step of what the browser reports after the show: "input" for a click
// or key, "gesture <url>" for a navigation that follows one, "<url>" for a
// navigation without a gesture.
struct Sequence {
    const char* name;
    const char* launcherURL;
    std::vector<std::string> steps;
    // For each navigation among the steps.
    std::vector<bool> cancelled;
    std::vector<std::string> openedInBrowser;
};

std::ostream& operator<<(std::ostream& out, const Sequence& s) { return out << s.name; }

class NavigationSequenceTest : public NewsPanelTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(NavigationSequenceTest, OnlyTheFirstPassesAndWebAddressesAreOpenedWithinTheAllowances)
{
    const Sequence& s = GetParam();
    panel.OnShow(*browser, s.launcherURL);

    std::vector<bool> cancelled;
    for (const std::string& step : s.steps) {
        if (step == "input")
            Input();
        else if (step.starts_with("gesture "))
            cancelled.push_back(Navigation(step.substr(8), true));
        else
            cancelled.push_back(Navigation(step));
    }

    EXPECT_EQ(cancelled, s.cancelled);
    std::vector<std::string> expected;
    for (const std::string& url : s.openedInBrowser) expected.push_back(WebCall(url));
    EXPECT_EQ(ShellCalls(), expected);
}

const char* const kPage = "http://tolvendrik.com/launcher.php";

INSTANTIATE_TEST_SUITE_P(
    Panel, NavigationSequenceTest,
    ::testing::Values(
        Sequence{"EachClickedWebLinkOpensOutside",
                 kPage,
                 {kPage, "input", "gesture http://tolvendrik.com/news/1", "input",
                  "gesture https://forum.tolvendrik.com/", "input", "gesture http://tolvendrik.com/news/1"},
                 {false, true, true, true},
                 {"http://tolvendrik.com/news/1", "https://forum.tolvendrik.com/", "http://tolvendrik.com/news/1"}},
        Sequence{"CapitalSchemeIsWeb",
                 kPage,
                 {kPage, "input", "gesture HTTP://TOLVENDRIK.COM/NEWS", "HtTpS://tolvendrik.com/"},
                 {false, true, true},
                 {"HTTP://TOLVENDRIK.COM/NEWS", "HtTpS://tolvendrik.com/"}},
        Sequence{"OtherSchemesAreDroppedAndUseNoAllowance",
                 kPage,
                 {kPage, "input", "gesture mailto:support@tolvendrik.com", "javascript:void(0)", "file:///C:/Windows/",
                  "about:blank", "www.tolvendrik.com", "gesture http://tolvendrik.com/a", "http://tolvendrik.com/b"},
                 {false, true, true, true, true, true, true, true},
                 {"http://tolvendrik.com/a", "http://tolvendrik.com/b"}},
        // The first event passes whatever it carries: it is the launcher's own.
        Sequence{"TheLauncherPagePassesWhateverItsScheme",
                 "file:///C:/Games/World of Warcraft/launcher.html",
                 {"file:///C:/Games/World%20of%20Warcraft/launcher.html", "http://tolvendrik.com/"},
                 {false, true},
                 {"http://tolvendrik.com/"}},
        // Frames, refreshes, timers and scripts: one between them for the page.
        Sequence{"OneAddressWithoutAGesturePerLoadedPage",
                 kPage,
                 {kPage, "http://tolvendrik.com/frame1.html", "http://tolvendrik.com/frame2.html",
                  "http://tolvendrik.com/refresh", "about:blank"},
                 {false, true, true, true, true},
                 {"http://tolvendrik.com/frame1.html"}},
        // window.open a hundred times from one click.
        Sequence{"OneAddressPerGesture",
                 kPage,
                 {kPage, "input", "gesture http://spam.example/1", "gesture http://spam.example/2",
                  "gesture http://spam.example/3"},
                 {false, true, true, true},
                 {"http://spam.example/1"}},
        // A loop that goes on after a click: the click's allowance and the
        // page's own, once each.
        Sequence{"AClickDoesNotRenewThePagesOwnAllowance",
                 kPage,
                 {kPage, "http://loop.example/1", "input", "gesture http://loop.example/2",
                  "gesture http://loop.example/3", "http://loop.example/4"},
                 {false, true, true, true, true},
                 {"http://loop.example/1", "http://loop.example/2"}},
        // The browser calls it a gesture, but no input has come: a gesture
        // already spent, or one the panel never saw.
        Sequence{"AGestureWithoutInputOpensNothing",
                 kPage,
                 {kPage, "gesture http://tolvendrik.com/news/1", "http://tolvendrik.com/news/2"},
                 {false, true, true},
                 {"http://tolvendrik.com/news/2"}},
        // Inputs do not pile up: two clicks before any navigation allow one.
        Sequence{"UnusedInputsDoNotAddUp",
                 kPage,
                 {kPage, "input", "input", "gesture http://a.example/", "gesture http://b.example/"},
                 {false, true, true},
                 {"http://a.example/"}},
        Sequence{"AFrameOfTheLauncherPageIsALaterNavigation",
                 kPage,
                 {kPage, "http://tolvendrik.com/frame.html", "about:blank"},
                 {false, true, true},
                 {"http://tolvendrik.com/frame.html"}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

TEST_F(NewsPanelTest, NothingPassesBeforeTheWindowIsShown)
{
    form->HandleNeeded();

    EXPECT_TRUE(Navigation("http://tolvendrik.com/launcher.php"));
    // No launcher page has loaded, so there is no allowance without a
    // gesture yet; a click still hands its link off.
    EXPECT_TRUE(ShellCalls().empty());
    Input();
    EXPECT_TRUE(Navigation("http://tolvendrik.com/news", true));
    EXPECT_EQ(ShellCalls(), std::vector<std::string>{WebCall("http://tolvendrik.com/news")});
}

TEST_F(NewsPanelTest, ShowingTheWindowAnewLetsOneMoreNavigationThrough)
{
    panel.OnShow(*browser, "http://tolvendrik.com/launcher.php");
    Navigation("http://tolvendrik.com/launcher.php");
    Navigation("http://tolvendrik.com/refresh");

    panel.OnShow(*browser, "http://tolvendrik.com/launcher.php");

    EXPECT_FALSE(Navigation("http://tolvendrik.com/launcher.php"));
    EXPECT_TRUE(Navigation("http://tolvendrik.com/refresh"));
    // The page loaded anew has an address without a gesture of its own.
    EXPECT_EQ(ShellCalls(), (std::vector<std::string>{WebCall("http://tolvendrik.com/refresh"),
                                                      WebCall("http://tolvendrik.com/refresh")}));
}

TEST_F(NewsPanelTest, TheFirstNavigationLeavesCancelAsItWas)
{
    panel.FirstNavigation = true;
    bool cancel = true;

    panel.BeforeNavigate("http://tolvendrik.com/launcher.php", false, cancel);

    EXPECT_TRUE(cancel);
    EXPECT_FALSE(panel.FirstNavigation);
    EXPECT_TRUE(ShellCalls().empty());
}

}  // namespace
}  // namespace ui
