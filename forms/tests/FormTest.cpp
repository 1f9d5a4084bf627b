// Forms: painting order, the native window made on first need, the first
// show with its centring rule, closing, and keys with key preview.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "forms/Image.h"
#include "forms/SysUtils.h"

namespace forms {
namespace {

using testing::RecordingControl;
using testing::Rgb;

// Fixture for the form tests: each test gets a fresh application fixture, whose fake window list
// Window() reads, and a log that is handed to each RecordingControl.
class FormTest : public ::testing::Test {
protected:
    // Returns the most recently made fake native window, or null while no form has asked for one,
    // which the first check of the native-window test relies on.
    platform::testing::FakeNativeWindow* Window() { return app.windows.LastWindow(); }

    testing::AppFixture app;
    std::vector<std::string> log;
};

TEST_F(FormTest, PaintsItsColourThenGraphicControlsInCreationOrderEachClipped)
{
    testing::TestForm form(30, 20);
    new RecordingControl(form, "A", TRect{2, 2, 12, 12}, 0xFF0000, log);
    new RecordingControl(form, "B", TRect{8, 8, 20, 16}, 0x00FF00, log);
    auto* hidden = new RecordingControl(form, "C", TRect{0, 0, 30, 20}, 0x0000FF, log);
    hidden->SetVisible(false);
    // A covers x 2..11 and B covers x 8..19, with right and bottom edges exclusive; C covers the
    // whole form but is hidden, so the grey form colour must still show where neither A nor B
    // lies.
    form.Repaint();
    const TSurface& s = form.Surface();
    EXPECT_EQ(Rgb(s, 0, 0), 0x808080u) << "form colour where nothing lies";
    EXPECT_EQ(Rgb(s, 3, 3), 0xFF0000u);
    EXPECT_EQ(Rgb(s, 9, 9), 0x00FF00u) << "the later control lies over the earlier";
    EXPECT_EQ(Rgb(s, 11, 11), 0x00FF00u);
    EXPECT_EQ(Rgb(s, 19, 15), 0x00FF00u);
    // x 20 and x 12 are the first columns past B and past A, so these two checks prove that the
    // right edge is exclusive.
    EXPECT_EQ(Rgb(s, 20, 15), 0x808080u) << "clipped at its bounds";
    EXPECT_EQ(Rgb(s, 12, 3), 0x808080u);
}

TEST_F(FormTest, InvalidatedAreaIsRepaintedWhenTheQueueRunsEmpty)
{
    testing::TestForm form(30, 20);
    auto* a = new RecordingControl(form, "A", TRect{2, 2, 12, 12}, 0xFF0000, log);
    form.Handle();
    // Paint once so that A's red is on the surface, then drop the invalidations this made, so that
    // only the one caused by hiding A is counted below.
    form.Update();
    Window()->invalidated.clear();
    // Hiding a control only records its bounds as pending; the repaint and the native invalidation
    // both wait for Idle.
    a->SetVisible(false);
    EXPECT_EQ(Rgb(form.Surface(), 3, 3), 0xFF0000u) << "nothing painted before the idle time";
    EXPECT_EQ(form.PendingArea(), (TRect{2, 2, 12, 12}));
    form.Idle();
    EXPECT_EQ(Rgb(form.Surface(), 3, 3), 0x808080u);
    // There is exactly one invalidation, with A's old bounds, and the pending area is emptied so
    // that the next idle pass does nothing.
    ASSERT_EQ(Window()->invalidated.size(), 1u);
    EXPECT_EQ(Window()->invalidated[0], (TRect{2, 2, 12, 12}));
    EXPECT_TRUE(form.PendingArea().Empty());
}

TEST_F(FormTest, AlignClientFillsTheClientAreaAndCentreCentresThePicture)
{
    testing::TestForm form(30, 20);
    auto* image = new TImage(&form);
    image->SetParent(&form);
    // alClient sizes the image to the whole 30 x 20 client area at once, before anything is
    // painted.
    image->SetAlign(alClient);
    EXPECT_EQ(image->BoundsRect(), (TRect{0, 0, 30, 20}));
    image->Picture().SetGraphic(testing::SolidBitmap(10, 6, 0x0000FF).get());
    image->SetCenter(true);
    form.Repaint();
    // Centred: left (30 - 10) / 2 = 10 and top (20 - 6) / 2 = 7, so the 10 x 6 picture covers x
    // 10..19 and y 7..12; the grey checks sit one pixel outside opposite corners.
    EXPECT_EQ(Rgb(form.Surface(), 10, 7), 0x0000FFu);
    EXPECT_EQ(Rgb(form.Surface(), 19, 12), 0x0000FFu);
    EXPECT_EQ(Rgb(form.Surface(), 9, 7), 0x808080u);
    EXPECT_EQ(Rgb(form.Surface(), 20, 12), 0x808080u);
}

TEST_F(FormTest, ImageWithoutPictureDrawsNothingButTakesPresses)
{
    testing::TestForm form(30, 20);
    auto* strip = new TImage(&form);
    strip->SetParent(&form);
    strip->SetBounds(0, 0, 30, 5);
    // With no picture and transparent set, painting leaves the form grey under the strip, yet the
    // strip still receives a right-button press at 3,3 through OnMouseDown.
    strip->SetTransparent(true);
    int presses = 0;
    strip->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++presses; };
    form.Repaint();
    EXPECT_EQ(Rgb(form.Surface(), 1, 1), 0x808080u);
    form.HostMouseDown(platform::MouseButton::Right, 0, 3, 3, false);
    EXPECT_EQ(presses, 1);
}

TEST_F(FormTest, NativeWindowIsMadeOnFirstNeedWithSizeSurfaceAndCaption)
{
    testing::TestForm form(806, 633);
    form.SetCaption("Tolvendrik");
    // Setting the caption does not make a window; the Handle() call below is the first need.
    EXPECT_EQ(Window(), nullptr);
    platform::NativeWindow& handle = form.Handle();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(&handle, Window());
    EXPECT_EQ(&form.Handle(), &handle) << "made once";
    EXPECT_EQ(app.windows.windows.size(), 1u);
    EXPECT_EQ(Window()->width, 806);
    // The fake window reads straight from the form's own pixel buffer, and its event sink is the
    // form itself.
    EXPECT_EQ(Window()->surface.pixels, form.Surface().Pixels().data());
    EXPECT_EQ(Window()->caption, "Tolvendrik");
    EXPECT_EQ(&Window()->events, static_cast<platform::WindowEvents*>(&form));
    // A caption set later is passed on to the window that already exists.
    form.SetCaption("Tolvendrik 3.3.5");
    EXPECT_EQ(Window()->caption, "Tolvendrik 3.3.5");
    // With the window made, a new size throws EInvalidOperation, while a move at the unchanged 806
    // x 633 size is accepted.
    EXPECT_THROW(form.SetBounds(0, 0, 800, 600), EInvalidOperation);
    form.SetBounds(10, 10, 806, 633);
}

TEST_F(FormTest, FirstShowRunsTheShowHandlerThenPlacesThenShowsPainted)
{
    struct Case {
        const char* what;
        platform::Rect workArea;
        int left, top;
    };
    // Each case centres the 806 x 633 form in its work area using integer division. For 1920 x
    // 1080 this gives (1920 - 806) / 2 = 557 and (1080 - 633) / 2 = 223. The offset area adds its
    // origin: 1920 + 557 = 2477 and 40 + 203 = 243. A work area smaller than the form pins it to
    // the area's top-left corner.
    const Case cases[] = {
        {"single 1920 x 1080", {0, 0, 1920, 1080}, 557, 223},
        {"a work area away from the origin", {1920, 40, 3840, 1080}, 2477, 243},
        {"left of the origin", {-1280, 0, 0, 1024}, -1043, 195},
        {"work area smaller than the window", {10, 20, 810, 620}, 10, 20},
        {"one pixel wider", {0, 0, 807, 634}, 0, 0},
        {"odd difference rounds down", {0, 0, 809, 636}, 1, 1},
    };
    for (const Case& c : cases) {
        // The single monitor gets the case's rect for both of its rects before the form is built.
        app.windows.monitors = {{c.workArea, c.workArea}};
        testing::TestForm form(806, 633);
        // The designed position 217,147 must be replaced by the poDesktopCenter placement on the
        // first show.
        form.SetBounds(217, 147, 806, 633);
        form.SetPosition(poDesktopCenter);
        form.Handle();
        bool shownInHandler = true;
        // The handler records whether the window was already visible when it ran.
        form.OnShow = [&](TObject*) { shownInHandler = Window()->shown; };
        form.Show();
        EXPECT_FALSE(shownInHandler) << c.what << ": the show handler runs before the window is visible";
        ASSERT_TRUE(Window()->shown) << c.what;
        EXPECT_EQ(Window()->shownLeft, c.left) << c.what;
        EXPECT_EQ(Window()->shownTop, c.top) << c.what;
        EXPECT_EQ(Rgb(form.Surface(), 400, 300), 0x808080u) << "painted before it shows";
        EXPECT_TRUE(form.Visible());

        // Later shows keep the place.
        form.Hide();
        // After a hide, the next show uses the bounds as they stand (left 5), with no new
        // centring.
        form.SetBounds(5, 6, 806, 633);
        form.Show();
        EXPECT_EQ(Window()->shownLeft, 5) << c.what;
    }
}

TEST_F(FormTest, DesignedPositionIsKept)
{
    testing::TestForm form(100, 100);
    form.SetBounds(217, 147, 100, 100);
    // Without poDesktopCenter, the designed position reaches the native window unchanged.
    form.Show();
    EXPECT_EQ(Window()->shownLeft, 217);
    EXPECT_EQ(Window()->shownTop, 147);
}

TEST_F(FormTest, ErrorInTheShowHandlerIsReportedAndTheWindowStillOpens)
{
    // The application title becomes the caption of the error box.
    Application->SetTitle("World of Warcraft");
    testing::TestForm form(100, 100);
    form.OnShow = [](TObject*) { throw Exception("Navigation failed"); };
    // The exception from OnShow is caught inside Show: one box appears with the message and a full
    // stop appended, and the window is shown all the same.
    form.Show();
    ASSERT_EQ(app.windows.messageBoxes.size(), 1u);
    EXPECT_EQ(app.windows.messageBoxes[0].text, "Navigation failed.");
    EXPECT_EQ(app.windows.messageBoxes[0].caption, "World of Warcraft");
    EXPECT_EQ(app.windows.messageBoxes[0].flags, 0x10u);
    EXPECT_TRUE(Window()->shown);
}

TEST_F(FormTest, ClosingTheMainFormEndsTheApplicationOtherFormsHide)
{
    // The first form created through the application object is the main form.
    struct MainForm : TForm {
        explicit MainForm(TComponent* owner) : TForm(owner) { SetBounds(0, 0, 50, 50); }
    };
    MainForm* mainForm = nullptr;
    // CreateForm fills the pointer with a new form; the first form made this way becomes MainForm.
    Application->CreateForm(mainForm);
    MainForm* other = nullptr;
    Application->CreateForm(other);
    ASSERT_EQ(Application->MainForm(), mainForm);

    other->Show();
    // Closing a form that is not the main one hides it and posts no quit.
    other->Close();
    EXPECT_FALSE(other->Visible());
    EXPECT_EQ(app.windows.quitPosted, 0);

    bool asked = false;
    // A close query that sets canClose to false stops the close before any quit is posted.
    mainForm->OnCloseQuery = [&](TObject*, bool& canClose) {
        asked = true;
        canClose = false;
    };
    mainForm->Close();
    EXPECT_TRUE(asked);
    EXPECT_EQ(app.windows.quitPosted, 0) << "a refused close does nothing";
    mainForm->OnCloseQuery = nullptr;
    // With no query handler, the host's close request on the main form posts one quit and marks
    // the application terminated.
    mainForm->HostCloseRequested();
    EXPECT_EQ(app.windows.quitPosted, 1);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(FormTest, KeyPreviewLetsTheFormSwallowAKey)
{
    struct Case {
        bool keyPreview;
        char typed;
        bool swallowEsc;
        std::string formSaw, childSaw;
    };
    // With preview on, the form's handler runs first and can clear the key to 0, which then never
    // reaches the active child. A swallowed Esc reaches only the form, while 'a' or an unswallowed
    // Esc reaches both. With preview off, only the child sees the key.
    const Case cases[] = {
        {true, 27, true, "\x1b", ""},
        {true, 'a', true, "a", "a"},
        {true, 27, false, "\x1b", "\x1b"},
        {false, 27, true, "", "\x1b"},
    };
    for (const Case& c : cases) {
        testing::TestForm form(50, 50);
        auto* child = new TWinControl(&form);
        child->SetParent(&form);
        form.SetActiveControl(child);
        form.SetKeyPreview(c.keyPreview);
        std::string formSaw, childSaw;
        form.OnKeyPress = [&](TObject*, char& key) {
            formSaw += key;
            // Setting the key to 0 is how the form swallows Esc.
            if (key == 27 && c.swallowEsc) key = 0;
        };
        child->OnKeyPress = [&](TObject*, char& key) { childSaw += key; };
        form.HostKeyChar(c.typed);
        EXPECT_EQ(formSaw, c.formSaw);
        EXPECT_EQ(childSaw, c.childSaw);
    }
}

TEST_F(FormTest, KeysReachTheFormWhenNoControlIsActive)
{
    testing::TestForm form(50, 50);
    std::string saw;
    form.OnKeyPress = [&](TObject*, char& key) { saw += key; };
    // No active control is set, so the typed key goes to the form's own handler even without key
    // preview.
    form.HostKeyChar('q');
    EXPECT_EQ(saw, "q");
}

TEST_F(FormTest, CreationHandlerErrorIsReportedAndCreationGoesOn)
{
    Application->SetTitle("Tolvendrik 3.3.5");
    struct Failing : TForm {
        explicit Failing(TComponent* owner) : TForm(owner)
        {
            // The handler is set in the constructor so that it is in place by the time CreateForm
            // raises it.
            OnCreate = [](TObject*) { throw EInOutError(5); };
        }
    };
    Failing* form = nullptr;
    // The throw is reported in one box carrying the application title and the error's text with a
    // full stop; the form is still created and made main form.
    Application->CreateForm(form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Application->MainForm(), form);
    ASSERT_EQ(app.windows.messageBoxes.size(), 1u);
    EXPECT_EQ(app.windows.messageBoxes[0].text, "File access denied.");
    EXPECT_EQ(app.windows.messageBoxes[0].caption, "Tolvendrik 3.3.5");
}

// A windowed child whose native side is made in the form's window.
class NativeChild : public TWinControl {
public:
    using TWinControl::TWinControl;
    // Tears down the native side on deletion; DestroyWnd's guard keeps this from counting twice
    // after SetParent(nullptr) has already done so.
    ~NativeChild() override { DestroyWnd(); }
    int created = 0, destroyed = 0;

protected:
    // Counts each creation and makes the parent form's window, so asking a child for its handle
    // also gives its form one.
    void CreateWnd() override
    {
        ++created;
        ParentForm()->Handle();
    }
    // Counts a destruction only while creations exceed destructions: once SetParent(nullptr)
    // leaves 1 created and 1 destroyed, the destructor's call adds nothing.
    void DestroyWnd() override { destroyed += created > destroyed ? 1 : 0; }
};

TEST_F(FormTest, WindowedChildrenGetTheirNativeSideWithTheFormsWindow)
{
    testing::TestForm form(50, 50);
    auto* early = new NativeChild(&form);
    early->SetParent(&form);
    // Parented before the form has a window, the child waits; making the form's window then
    // creates it exactly once.
    EXPECT_EQ(early->created, 0);
    form.Handle();
    EXPECT_EQ(early->created, 1);
    auto* late = new NativeChild(&form);
    late->SetParent(&form);
    EXPECT_EQ(late->created, 1) << "made at once on a form that has its window";
    // Removing the parent destroys the native side once.
    late->SetParent(nullptr);
    EXPECT_EQ(late->destroyed, 1);
    delete late;

    testing::TestForm other(50, 50);
    auto* asks = new NativeChild(&other);
    asks->SetParent(&other);
    // On a form with no window, the child's own HandleNeeded goes through CreateWnd to
    // ParentForm()->Handle(), so the form gets its window too.
    asks->HandleNeeded();
    EXPECT_EQ(asks->created, 1);
    EXPECT_TRUE(other.HandleAllocated());
}

}  // namespace
}  // namespace forms
