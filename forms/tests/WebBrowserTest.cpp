// The browser control: when its view is made and where it lies, navigate
// requests before and after that, and the before-navigate event that the view
// raises.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "TestSupport.h"
#include "forms/ClassRegistry.h"
#include "forms/FormReader.h"
#include "forms/WebBrowser.h"

namespace forms {
namespace {

using platform::testing::FakeBrowserView;

// Tests TWebBrowser against the fake window system: a view appears on the form's window only once
// that window exists and the browser is visible and parented, Navigate calls made earlier are held
// with only the last carried out, and later calls go straight to the view. The before-navigate
// tests call the fake view's event sink directly and check that the handler's Cancel, or an
// exception thrown by it, becomes the view's answer. Views reads the browser list of the last
// window made, so each check concerns that window.
class WebBrowserTest : public ::testing::Test {
protected:
    // The browser of the launcher's window: at 3, 30, 800 x 480 on a form of
    // 806 x 633.
    TWebBrowser* NewBrowser(TWinControl* parent)
    {
        // The form is always the owner; a null parent leaves the browser without a parent.
        auto* browser = new TWebBrowser(&form);
        browser->SetBounds(3, 30, 800, 480);
        if (parent != nullptr) browser->SetParent(parent);
        return browser;
    }

    std::vector<FakeBrowserView*> Views()
    {
        // With no window yet, an empty list is returned rather than dereferencing null.
        auto* window = app.windows.LastWindow();
        return window != nullptr ? window->browsers : std::vector<FakeBrowserView*>{};
    }

    testing::AppFixture app;
    // Declared after app so the window system exists before the form.
    testing::TestForm form{806, 633};
};

// --- The view -----------------------------------------------------------------

TEST_F(WebBrowserTest, TheViewIsMadeWithTheFormsWindowAtTheControlsPlaceOnTheForm)
{
    auto* panel = new TWinControl(&form);
    panel->SetBounds(10, 20, 700, 500);
    panel->SetParent(&form);
    auto* direct = NewBrowser(&form);
    auto* nested = NewBrowser(panel);
    // Before the form's window exists, no browser has a view.
    EXPECT_FALSE(direct->HasView());

    // Making the form's window makes a view for each browser on it, nested ones included.
    form.HandleNeeded();

    std::vector<platform::Rect> bounds;
    for (const FakeBrowserView* view : Views()) bounds.push_back(view->bounds);
    // Sorting by left edge makes the comparison independent of the order the views were made in.
    std::sort(bounds.begin(), bounds.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
    // The nested one in the form's coordinates, not the panel's.
    EXPECT_EQ(bounds, (std::vector<platform::Rect>{{3, 30, 803, 510}, {13, 50, 813, 530}}));
    EXPECT_TRUE(direct->HasView());
    EXPECT_TRUE(nested->HasView());
}

TEST_F(WebBrowserTest, AHiddenBrowserGetsItsViewWhenShown)
{
    auto* browser = NewBrowser(&form);
    browser->SetVisible(false);
    // No view is made while the browser is hidden; the request is kept and carried out once it is
    // shown.
    browser->Navigate("http://launcher.example/news");
    EXPECT_TRUE(Views().empty());

    browser->SetVisible(true);

    ASSERT_EQ(Views().size(), 1u);
    EXPECT_EQ(Views()[0]->navigations, std::vector<std::string>{"http://launcher.example/news"});
}

// --- Navigate requests --------------------------------------------------------------

TEST_F(WebBrowserTest, ANavigateRequestMakesTheFormsWindowAndNavigatesAtOnce)
{
    auto* browser = NewBrowser(&form);

    browser->Navigate("http://launcher.example/news");

    // Navigate on a browser parented to the form makes the form's window itself.
    ASSERT_EQ(app.windows.windows.size(), 1u) << "the view needs the form's window";
    ASSERT_EQ(Views().size(), 1u);
    EXPECT_EQ(Views()[0]->navigations, std::vector<std::string>{"http://launcher.example/news"});
    EXPECT_FALSE(app.windows.LastWindow()->shown) << "making the window does not show it";
}

TEST_F(WebBrowserTest, RequestsWithoutAFormWaitAndOnlyTheLastIsCarriedOut)
{
    // With no parent there is no window to reach, and the second request replaces the first.
    auto* browser = NewBrowser(nullptr);

    browser->Navigate("http://launcher.example/first");
    browser->Navigate("http://launcher.example/second");
    EXPECT_TRUE(app.windows.windows.empty());
    browser->SetParent(&form);
    form.HandleNeeded();

    ASSERT_EQ(Views().size(), 1u);
    EXPECT_EQ(Views()[0]->navigations, std::vector<std::string>{"http://launcher.example/second"});
}

TEST_F(WebBrowserTest, EachRequestAfterTheViewExistsGoesToIt)
{
    auto* browser = NewBrowser(&form);
    form.HandleNeeded();

    browser->Navigate("http://launcher.example/a");
    // Once the view exists, even a repeated URL is sent again, giving two navigations.
    browser->Navigate("http://launcher.example/a");

    ASSERT_EQ(Views().size(), 1u);
    EXPECT_EQ(Views()[0]->navigations.size(), 2u);
}

// --- The before-navigate event --------------------------------------------------------

struct EventCase {
    const char* name;
    // Ignored when withHandler is false.
    bool setCancel;  // what the handler sets, if it runs
    // Whether OnBeforeNavigate2 is assigned.
    bool withHandler;
    // The answer the view is expected to get.
    bool cancelled;
};

// Parameterised, so each case runs with a fresh form and application.
class BeforeNavigateTest : public WebBrowserTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(BeforeNavigateTest, TheHandlersCancelIsTheViewsAnswer)
{
    const EventCase& c = GetParam();
    auto* browser = NewBrowser(&form);
    int calls = 0;
    if (c.withHandler) {
        browser->OnBeforeNavigate2 = [&](TObject* Sender, TObject* pDisp, const OleVariant& URL,
                                         const OleVariant& Flags, const OleVariant& TargetFrameName,
                                         const OleVariant& PostData, const OleVariant& Headers, bool& Cancel) {
            ++calls;
            EXPECT_EQ(Sender, browser);
            // The browser itself is passed as pDisp.
            EXPECT_EQ(pDisp, browser);
            EXPECT_EQ(VarToStr(URL), "https://launcher.example/news?id=7");
            // Only URL carries a value; the other four variants hold std::monostate.
            for (const OleVariant* empty : {&Flags, &TargetFrameName, &PostData, &Headers})
                EXPECT_TRUE(std::holds_alternative<std::monostate>(*empty));
            EXPECT_FALSE(Cancel) << "Cancel starts false";
            Cancel = c.setCancel;
        };
    }
    form.HandleNeeded();

    // The fake view's event sink is called as the page would call it, and its return is the view's
    // answer.
    const bool cancelled = Views()[0]->events.BrowserBeforeNavigate("https://launcher.example/news?id=7", false);

    EXPECT_EQ(cancelled, c.cancelled);
    EXPECT_EQ(calls, c.withHandler ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, BeforeNavigateTest,
                         ::testing::Values(EventCase{"HandlerCancels", true, true, true},
                                           EventCase{"HandlerLetsThrough", false, true, false},
                                           EventCase{"NoHandler", false, false, false}),
                         [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

TEST_F(WebBrowserTest, AFailingHandlerIsReportedAndItsNavigationStopped)
{
    auto* browser = NewBrowser(&form);
    browser->OnBeforeNavigate2 = [](TObject*, TObject*, const OleVariant&, const OleVariant&, const OleVariant&,
                                    const OleVariant&, const OleVariant&,
                                    bool&) { throw std::runtime_error("handler failed"); };
    form.HandleNeeded();

    const bool cancelled = Views()[0]->events.BrowserBeforeNavigate("http://launcher.example/", false);

    // The exception is caught and turned into a cancel plus one message box with the exception
    // text and a trailing full stop.
    EXPECT_TRUE(cancelled);
    ASSERT_EQ(app.windows.messageBoxes.size(), 1u);
    EXPECT_EQ(app.windows.messageBoxes[0].text, "handler failed.");
}

// --- Stored form descriptions ------------------------------------------------------------

TEST_F(WebBrowserTest, AStoredDescriptionMakesTheBrowserWithItsBoundsAndHandler)
{
    TWebBrowser* field = nullptr;
    std::vector<std::string> navigations;
    TFormBindings bindings;
    // Field links the described object named WebBrowser to the pointer, and Handler links the
    // handler name used in the text to the lambda.
    bindings.Field("WebBrowser", field);
    bindings.Handler<TWebBrowserBeforeNavigate2>(
        "WebBrowserBeforeNavigate2", [&](TObject*, TObject*, const OleVariant& URL, const OleVariant&,
                                         const OleVariant&, const OleVariant&, const OleVariant&, bool& Cancel) {
            navigations.push_back(VarToStr(URL));
            Cancel = true;
        });

    ReadForm(form, R"(object frmMain: TfrmMain
  object WebBrowser: TWebBrowser
    Left = 3
    Top = 30
    Width = 800
    Height = 480
    TabOrder = 0
    OnBeforeNavigate2 = WebBrowserBeforeNavigate2
    ControlData = {4C000000AF520000A8310000}
  end
end)",
             bindings, [](std::string_view) { return std::span<const std::uint8_t>{}; });

    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Parent(), &form);
    // Left 3, Top 30, Width 800, Height 480 give right 803 and bottom 510.
    EXPECT_EQ(field->BoundsRect(), (TRect{3, 30, 803, 510}));
    form.HandleNeeded();
    ASSERT_EQ(Views().size(), 1u);
    // The bound handler records the URL and sets Cancel, so the view's answer is true.
    EXPECT_TRUE(Views()[0]->events.BrowserBeforeNavigate("http://launcher.example/", false));
    EXPECT_EQ(navigations, std::vector<std::string>{"http://launcher.example/"});
}

TEST(VarToStrTest, GivesTheTextOfEachKindOfValue)
{
    EXPECT_EQ(VarToStr(OleVariant{std::string("http://a/")}), "http://a/");
    EXPECT_EQ(VarToStr(OleVariant{42}), "42");
    // An empty variant gives an empty string.
    EXPECT_EQ(VarToStr(OleVariant{}), "");
}

}  // namespace
}  // namespace forms
