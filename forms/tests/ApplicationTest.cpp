// The application object's run: the main form is shown (its show handler
// first) and the loop runs, unless termination was asked for before the loop
// started; then the window never appears.
#include <gtest/gtest.h>

#include "TestSupport.h"

namespace forms {
namespace {

// A main form whose creation handler may ask to end the program, with or
// without a message box first (as a second copy and a failed start-up check
// do).
struct StartingForm : TForm {
    explicit StartingForm(TComponent* owner) : TForm(owner) { SetBounds(0, 0, 50, 50); }
};

TEST(ApplicationRun, ATerminationAskedForBeforeTheLoopKeepsTheMainFormHidden)
{
    struct Case {
        const char* what;
        bool terminateInCreation;
        bool boxInCreation;
        bool shown;
    } cases[] = {
        {"a normal start", false, false, true},
        {"an error box during start-up, then the window", false, true, true},
        {"asked to end during start-up", true, false, false},
        {"a box, then asked to end", true, true, false},
    };
    for (const Case& c : cases) {
        testing::AppFixture app;
        StartingForm* form = nullptr;
        int showHandlerRuns = 0;
        Application->CreateForm(form);
        form->OnShow = [&](TObject*) { ++showHandlerRuns; };
        if (c.boxInCreation) Application->MessageBox("Tolvendrik Launcher must be in the same folder", "Box", 64);
        if (c.terminateInCreation) Application->Terminate();

        Application->Run();
        auto* window = app.windows.LastWindow();
        EXPECT_EQ(window != nullptr ? window->showCalls : 0, c.shown ? 1 : 0) << c.what;
        EXPECT_EQ(showHandlerRuns, c.shown ? 1 : 0) << c.what;
        EXPECT_EQ(form->Visible(), c.shown) << c.what;
        EXPECT_EQ(app.windows.messageBoxes.size(), c.boxInCreation ? 1u : 0u) << c.what;
        EXPECT_EQ(app.windows.loopRuns, 1) << c.what << ": the loop still takes the request";
    }
}

TEST(ApplicationRun, AnEndAskedForOnceShownLeavesTheWindowAsItIs)
{
    testing::AppFixture app;
    StartingForm* form = nullptr;
    Application->CreateForm(form);
    app.windows.script = [&](const std::function<void()>&) { Application->Terminate(); };
    Application->Run();
    EXPECT_EQ(app.windows.LastWindow()->showCalls, 1);
    EXPECT_TRUE(Application->Terminated());
}

}  // namespace
}  // namespace forms
