// The image button, pixel by pixel: its three looks and their fallbacks,
// tiling, transparent drawing, the immediate redraw over the old look,
// auto-size, check groups and the looks along mouse input sequences.
#include <gtest/gtest.h>

#include <map>

#include "components/image_button/ImageButton.h"
#include "forms/Image.h"
#include "forms/tests/TestSupport.h"

namespace components {
namespace {

using forms::TPicture;
using forms::testing::PixelRows;
using forms::testing::Rgb;
using platform::MouseButton;

constexpr std::uint32_t kBack = 0x808080;    // the form
constexpr std::uint32_t kNormal = 0xAA0000;  // normal picture
constexpr std::uint32_t kHover = 0x00AA00;   // hover picture
constexpr std::uint32_t kDown = 0x0000AA;    // pressed picture
constexpr std::uint32_t kKey = 0x00FF00;     // transparent colour

std::unique_ptr<TPicture> PictureOf(const PixelRows& rows)
{
    auto picture = std::make_unique<TPicture>();
    picture->LoadFromBytes(forms::testing::MakeBmp(rows));
    return picture;
}

std::unique_ptr<TPicture> Solid(int width, int height, std::uint32_t rgb)
{
    return PictureOf(PixelRows(height, std::vector<std::uint32_t>(width, rgb)));
}

// A form that records the enter and leave messages its children pass on.
class HostForm : public forms::testing::TestForm {
public:
    // The form is 140 x 90, so the point (100, 70) that the input cases use as "off the button" is
    // still on the form but clear of every button they create.
    HostForm() : TestForm(140, 90) {}
    void Dispatch(forms::TMessage& message) override
    {
        // A non-zero LParam marks an enter or leave passed on by a child; Perform calls with
        // LParam 0 and the form's own messages are not counted.
        const bool fromChild = message.LParam != 0;
        if ((message.Msg == forms::CM_MOUSEENTER || message.Msg == forms::CM_MOUSELEAVE) && fromChild) ++forwarded;
        TestForm::Dispatch(message);
    }
    int forwarded = 0;
};

class ImageButtonTest : public ::testing::Test {
protected:
    ImageButtonTest()
    {
        // Asking for the handle gives the form its native window, whose presented rectangles
        // Window() and Presented() read.
        form.Handle();
        // The shared button sits at (10, 10) and stays 0 x 0 until a normal picture is written
        // while AutoSize is on.
        button = NewButton(10, 10);
    }

    TImageButton* NewButton(int left, int top)
    {
        // Each button is parented to the form before its bounds are set, so its looks land on the
        // form's surface.
        auto* b = new TImageButton(&form);
        b->SetParent(&form);
        b->SetBounds(left, top, 0, 0);
        return b;
    }
    // A 20 x 10 button with the pictures asked for.
    void Dress(TImageButton* b, bool hover, bool down)
    {
        // AutoSize starts true, so writing this picture makes the button 20 x 10; the hover and
        // down pictures never change its size.
        b->SetImage(*Solid(20, 10, kNormal));
        if (hover) b->SetOverImage(*Solid(20, 10, kHover));
        if (down) b->SetDownImage(*Solid(20, 10, kDown));
    }
    // The surface pixel at a point of the button.
    std::uint32_t At(const TImageButton* b, int x, int y) const
    {
        // Button-relative points become form-surface points; for the shared button, (1, 1) reads
        // surface pixel (11, 11).
        return Rgb(form.Surface(), b->Left() + x, b->Top() + y);
    }
    char Look(const TImageButton* b) const
    {
        // The pixel at (1, 1) is never a key colour in any case, so it names the look on screen;
        // '-' means nothing was drawn over the form, '?' anything else.
        switch (At(b, 1, 1)) {
        case kNormal: return 'N';
        case kHover: return 'H';
        case kDown: return 'D';
        case kBack: return '-';
        default: return '?';
        }
    }
    // Each rectangle the button or form pushes to the native window is recorded, so a growing
    // count means a redraw reached the screen.
    std::size_t Presented() { return Window().presented.size(); }
    platform::testing::FakeNativeWindow& Window() { return *app.windows.LastWindow(); }

    void Press(const TImageButton* b, MouseButton which = MouseButton::Left, bool dbl = false)
    {
        // Presses land at (2, 2) inside the button; dbl marks the press as the second of a double
        // click.
        form.HostMouseDown(which, 0, b->Left() + 2, b->Top() + 2, dbl);
    }
    void Release(const TImageButton* b, MouseButton which = MouseButton::Left)
    {
        form.HostMouseUp(which, 0, b->Left() + 2, b->Top() + 2);
    }
    void Click(const TImageButton* b)
    {
        Press(b);
        Release(b);
    }
    void PointAt(int x, int y)
    {
        // Idle runs the form's idle step; the disabled-button case shows that enter and leave for
        // a disabled button arrive only there, not with the move itself.
        form.HostMouseMove(0, x, y);
        form.Idle();
    }

    // Declared before form so it is constructed first and destroyed last, outliving the form and
    // its native window.
    forms::testing::AppFixture app;
    HostForm form;
    TImageButton* button;
};

TEST_F(ImageButtonTest, StartsEmptyNormalAutoSizedAndZeroSized)
{
    EXPECT_EQ(button->PointerState(), ibsNormal);
    EXPECT_TRUE(button->AutoSize());
    EXPECT_FALSE(button->Checked());
    EXPECT_EQ(button->CheckGroup(), 0);
    EXPECT_FALSE(button->Transparent());
    EXPECT_FALSE(button->AllowAllUp());
    EXPECT_EQ(button->PushOffset(), 0);
    EXPECT_EQ(button->Width(), 0);
    EXPECT_EQ(button->Height(), 0);
    for (TPicture* p : {&button->Image(), &button->DownImage(), &button->OverImage(), &button->DisableImage()})
        EXPECT_EQ(p->Graphic(), nullptr);
}

// --- Looks ------------------------------------------------------------------------

TEST_F(ImageButtonTest, LooksAndTheirFallbacks)
{
    // Each case dresses a fresh button and reads its look; hover wins over checked, a checked or
    // pressed button shows the down picture, and a missing picture falls back to the normal look,
    // never to another picture; for example, hover absent, down present, checked and pointed at
    // gives 'N'.
    enum class Pointer { Outside, Over, Pressed };
    struct Case {
        bool hover, down, checked;
        Pointer pointer;
        char look;
    };
    const Case cases[] = {
        {true, true, false, Pointer::Outside, 'N'},  {true, true, true, Pointer::Outside, 'D'},
        {true, true, false, Pointer::Over, 'H'},     {true, true, true, Pointer::Over, 'H'},
        {true, true, false, Pointer::Pressed, 'D'},  {true, true, true, Pointer::Pressed, 'D'},
        {false, true, false, Pointer::Over, 'N'},    {false, true, true, Pointer::Over, 'N'},
        {true, false, true, Pointer::Outside, 'N'},  {true, false, false, Pointer::Pressed, 'N'},
        {false, false, true, Pointer::Outside, 'N'}, {false, false, false, Pointer::Pressed, 'N'},
    };
    for (const Case& c : cases) {
        auto* b = NewButton(50, 50);
        Dress(b, c.hover, c.down);
        b->SetChecked(c.checked);
        // The repaint puts the resting look on screen first, so the enter or press below redraws
        // over it.
        form.Repaint();
        // Sending the enter directly moves the button to its hover state without any pointer
        // movement.
        if (c.pointer == Pointer::Over) b->Perform(forms::CM_MOUSEENTER, 0, 0);
        if (c.pointer == Pointer::Pressed) Press(b);
        EXPECT_EQ(Look(b), c.look) << "hover " << c.hover << " down " << c.down << " checked " << c.checked
                                   << " pointer " << int(c.pointer);
        // Releasing ends the press before the button is deleted.
        if (c.pointer == Pointer::Pressed) Release(b);
        delete b;
    }
}

// With no normal picture (a null graphic), not even the hover or down pictures are drawn; compare
// the zero-sized picture case, where hover still shows.
TEST_F(ImageButtonTest, WithoutNormalPictureNothingIsDrawnInAnyState)
{
    // Explicit bounds hold because setting bounds does not apply AutoSize again.
    button->SetBounds(10, 10, 20, 10);
    button->SetOverImage(*Solid(20, 10, kHover));
    button->SetDownImage(*Solid(20, 10, kDown));
    button->SetChecked(true);
    form.Repaint();
    EXPECT_EQ(Look(button), '-');
    button->Perform(forms::CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(Look(button), '-');
    Press(button);
    EXPECT_EQ(Look(button), '-');
    Release(button);
    EXPECT_EQ(Look(button), '-');
}

TEST_F(ImageButtonTest, DesignerPlaceholderWithoutNormalPicture)
{
    // In the designer, a button without a normal picture draws a placeholder instead of nothing.
    button->SetDesigning(true);
    button->SetBounds(10, 10, 100, 30);
    form.Repaint();
    // Dashed white outline (gaps in the grey brush), grey inside, the class
    // name in the canvas's font near the top-left corner.
    EXPECT_EQ(At(button, 0, 0), 0xFFFFFFu);
    // The outline is white from x 0 to 17, has its first gap at 18 and is white again by 24.
    EXPECT_EQ(At(button, 17, 0), 0xFFFFFFu);
    EXPECT_EQ(At(button, 18, 0), 0x808080u) << "first gap of the dash";
    EXPECT_EQ(At(button, 24, 0), 0xFFFFFFu);
    EXPECT_EQ(At(button, 50, 25), 0x808080u);
    int ink = 0;
    // More than 60 pixels other than the brush colour in this band show the class name was
    // written.
    for (int y = 2; y < 16; ++y)
        for (int x = 2; x < 90; ++x) ink += At(button, x, y) != 0x808080u;
    EXPECT_GT(ink, 60) << "the text (TImageButton) is drawn";
    // Surface x 111 lies past the button's last column, 10 + 100 - 1 = 109.
    EXPECT_EQ(Rgb(form.Surface(), 111, 20), kBack) << "nothing outside the button";

    button->SetImage(*Solid(4, 4, kNormal));
    // Writing the 4 x 4 picture with AutoSize on shrank the button, so AutoSize is turned off and
    // the 100 x 30 bounds set again.
    button->SetAutoSize(false);
    button->SetBounds(10, 10, 100, 30);
    form.Repaint();
    EXPECT_EQ(At(button, 0, 0), kNormal) << "with a picture the designer shows it";
}

TEST_F(ImageButtonTest, NormalPictureIsTiledAndCutAtTheEdges)
{
    // 40 x 20 with marked corners on a 100 x 50 button.
    PixelRows rows(20, std::vector<std::uint32_t>(40, kNormal));
    // Marked corners show where each tile starts and ends.
    rows[0][0] = 0xFFFF00;
    rows[19][39] = 0x00FFFF;
    // AutoSize goes off first; otherwise the picture write would make the button 40 x 20.
    button->SetAutoSize(false);
    button->SetImage(*PictureOf(rows));
    button->SetBounds(10, 10, 100, 50);
    EXPECT_EQ(button->Width(), 100);
    form.Repaint();
    // Tiles start at x 0, 40, 80 and y 0, 20, 40; a tile's far corner is checked only when it
    // fits, so for cx 80 (80 + 39 = 119) or cy 40 (40 + 19 = 59) it is skipped.
    for (int cy : {0, 20, 40})
        for (int cx : {0, 40, 80}) {
            EXPECT_EQ(At(button, cx, cy), 0xFFFF00u) << "copy at " << cx << "," << cy;
            if (cx + 39 < 100 && cy + 19 < 50) {
                EXPECT_EQ(At(button, cx + 39, cy + 19), 0x00FFFFu);
            }
        }
    // (99, 49) is pixel (19, 9) of the last tile, inside the picture and not its marked corner.
    EXPECT_EQ(At(button, 99, 49), kNormal) << "the last copy is cut";
    EXPECT_EQ(At(button, 100, 5), kBack) << "nothing past the right edge";
    EXPECT_EQ(At(button, 5, 50), kBack) << "nothing past the bottom edge";
}

TEST_F(ImageButtonTest, ZeroSizedNormalPictureDrawsNothing)
{
    button->SetAutoSize(false);
    button->SetBounds(10, 10, 20, 10);
    // An empty row list gives a loaded but zero-sized picture; the normal look then draws nothing,
    // yet the hover look still draws its own picture.
    button->SetImage(*PictureOf(PixelRows{}));
    button->SetOverImage(*Solid(20, 10, kHover));
    form.Repaint();
    EXPECT_EQ(Look(button), '-');
    button->Perform(forms::CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(Look(button), 'H') << "the hover picture still shows";
}

TEST_F(ImageButtonTest, TransparentDrawingLeavesOutTheBottomLeftColour)
{
    PixelRows rows(10, std::vector<std::uint32_t>(20, kNormal));
    // Row 9, column 0 is the bottom-left pixel; its colour becomes the transparent colour, so the
    // row-3 run of the same colour is left out too.
    rows[9][0] = kKey;
    for (int x = 5; x < 10; ++x) rows[3][x] = kKey;
    button->SetImage(*PictureOf(rows));
    form.Repaint();
    // Before Transparent is set, the key colour is drawn like any other.
    EXPECT_EQ(At(button, 6, 3), kKey) << "opaque by default";

    const std::size_t presentedBefore = Presented();
    button->SetTransparent(true);
    // The new setting takes effect only at the next paint.
    EXPECT_EQ(Presented(), presentedBefore) << "writing Transparent redraws nothing";
    EXPECT_EQ(At(button, 6, 3), kKey);
    form.Repaint();
    EXPECT_EQ(At(button, 6, 3), kBack);
    EXPECT_EQ(At(button, 0, 9), kBack);
    EXPECT_EQ(At(button, 4, 3), kNormal);
    // Transparency is applied to the button's own graphic.
    EXPECT_TRUE(button->Image().Graphic()->Transparent());
}

TEST_F(ImageButtonTest, NewLookIsDrawnAtOnceOverTheOldOne)
{
    // Every picture has the key colour bottom-left; hover is only 8 x 4, and down has one more key
    // pixel at (15, 5).
    PixelRows normal(10, std::vector<std::uint32_t>(20, kNormal));
    normal[9][0] = kKey;
    button->SetImage(*PictureOf(normal));
    PixelRows hover(4, std::vector<std::uint32_t>(8, kHover));
    hover[3][0] = kKey;
    button->SetOverImage(*PictureOf(hover));
    PixelRows down(10, std::vector<std::uint32_t>(20, kDown));
    down[9][0] = kKey;
    down[5][15] = kKey;
    button->SetDownImage(*PictureOf(down));
    button->SetTransparent(true);
    form.Repaint();
    // Clearing the record leaves only what the enter below presents.
    Window().presented.clear();

    button->Perform(forms::CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(At(button, 1, 1), kHover);
    // The hover picture covers only x 0 to 7 and y 0 to 3 and is not tiled, so (15, 8) still shows
    // the normal look drawn before it.
    EXPECT_EQ(At(button, 15, 8), kNormal) << "the smaller hover picture leaves the normal look";
    ASSERT_EQ(Window().presented.size(), 1u);
    // The presented rectangle is the button's bounds as left, top, right, bottom: (10, 10) to (30,
    // 20) for a 20 x 10 button.
    EXPECT_EQ(Window().presented[0], (platform::Rect{10, 10, 30, 20})) << "shown at once";
    EXPECT_TRUE(form.PendingArea().Empty()) << "no repaint was asked for";

    Press(button);
    EXPECT_EQ(At(button, 1, 1), kDown);
    // (15, 5) is transparent in the down picture and lies outside the hover picture, so the normal
    // look drawn earlier stays there.
    EXPECT_EQ(At(button, 15, 5), kNormal) << "a transparent pixel leaves the old look";
    Release(button);

    // The host repaint clears the old looks; the enter then redraws hover over the background, and
    // the second repaint confirms that same result.
    form.Repaint();
    button->Perform(forms::CM_MOUSEENTER, 0, 0);
    form.Repaint();
    EXPECT_EQ(At(button, 15, 8), kBack) << "a repaint by the host puts the background beneath";
}

TEST_F(ImageButtonTest, RedrawOnlyForTheChangesThatCallForIt)
{
    // The cases run in order on one button, so the second Checked write meets the value the first
    // one left.
    Dress(button, true, true);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool redraws;
    };
    auto own = std::make_unique<TPicture>();
    // A write from the button's own picture object and a write of an unchanged value send nothing
    // to the screen; writing AutoSize true again sizes the button but does not redraw it.
    const Case cases[] = {
        {"Checked to a new value", [&] { button->SetChecked(true); }, true},
        {"Checked to the same value", [&] { button->SetChecked(true); }, false},
        {"Image from another object", [&] { button->SetImage(*Solid(20, 10, kNormal)); }, true},
        {"Image from its own object", [&] { button->SetImage(button->Image()); }, false},
        {"DownImage", [&] { button->SetDownImage(*Solid(20, 10, kDown)); }, true},
        {"OverImage from its own object", [&] { button->SetOverImage(button->OverImage()); }, false},
        {"DisableImage while enabled", [&] { button->SetDisableImage(*Solid(2, 2, kKey)); }, false},
        {"CheckGroup", [&] { button->SetCheckGroup(3); }, false},
        {"AllowAllUp", [&] { button->SetAllowAllUp(true); }, false},
        {"PushOffset", [&] { button->SetPushOffset(2); }, false},
        {"AutoSize", [&] { button->SetAutoSize(true); }, false},
        {"a picture changed in place", [&] { button->Image().Assign(*Solid(5, 5, kHover)); }, false},
    };
    for (const Case& c : cases) {
        const std::size_t before = Presented();
        c.change();
        EXPECT_EQ(Presented() > before, c.redraws) << c.what;
    }
    // Disabling makes DisableImage writes redraw.
    button->SetEnabled(false);
    const std::size_t before = Presented();
    button->SetDisableImage(*Solid(2, 2, kKey));
    EXPECT_GT(Presented(), before) << "DisableImage while disabled";
    // Checked since the first case, the button still shows the down picture; the disable picture
    // does not change the look.
    EXPECT_EQ(Look(button), 'D') << "a disabled button looks the same (it is checked)";
}

TEST_F(ImageButtonTest, HiddenButtonLeavesNoLookOnItsParent)
{
    Dress(button, true, true);
    form.Repaint();
    // After hiding and repainting, the form background shows where the button was.
    button->SetVisible(false);
    form.Repaint();
    const std::size_t before = Presented();
    // While hidden, state changes redraw nothing and present nothing.
    button->SetChecked(true);
    button->Perform(forms::CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(Look(button), '-');
    EXPECT_EQ(Presented(), before);
    button->SetVisible(true);
    form.Repaint();
    // Hover wins over checked once the button shows again.
    EXPECT_EQ(Look(button), 'H') << "its state went on all the same";
}

TEST_F(ImageButtonTest, PictureWritesCopy)
{
    auto mine = Solid(20, 10, kNormal);
    button->SetImage(*mine);
    // The button holds its own graphic rather than sharing the caller's.
    EXPECT_NE(button->Image().Graphic(), mine->Graphic());
    mine->Assign(*Solid(3, 3, kHover));
    EXPECT_EQ(button->Image().Width(), 20) << "the caller's picture stays its own";
}

// --- Auto-size --------------------------------------------------------------------

TEST_F(ImageButtonTest, AutoSizeFollowsTheNormalPictureOnly)
{
    // The 7 x 7 bounds are replaced by the empty picture's 0 x 0, keeping the corner (15, 25).
    button->SetBounds(15, 25, 7, 7);
    button->SetAutoSize(true);
    EXPECT_EQ(button->BoundsRect(), (platform::Rect{15, 25, 15, 25})) << "empty picture: 0 x 0 at the same corner";

    button->SetImage(*Solid(20, 10, kNormal));
    // 20 x 10 from (15, 25) gives right 35 and bottom 35.
    EXPECT_EQ(button->BoundsRect(), (platform::Rect{15, 25, 35, 35}));
    // The resize happens before the redraw, so the whole new area gets the normal look.
    EXPECT_EQ(Look(button), 'N') << "sized before it is drawn";

    button->SetAutoSize(false);
    button->SetImage(*Solid(40, 30, kNormal));
    EXPECT_EQ(button->Width(), 20) << "AutoSize False keeps the size";
    button->SetOverImage(*Solid(60, 60, kHover));
    button->SetDownImage(*Solid(60, 60, kDown));
    EXPECT_EQ(button->Width(), 20) << "other pictures never resize";
    button->SetAutoSize(true);
    // Turning AutoSize back on applies the 40 x 30 picture written while it was off: right 15 + 40
    // = 55, bottom 25 + 30 = 55.
    EXPECT_EQ(button->BoundsRect(), (platform::Rect{15, 25, 55, 55}));

    button->Image().Assign(*Solid(5, 5, kNormal));
    // The picture is now 5 x 5 but the button keeps its 40 x 30.
    EXPECT_EQ(button->Width(), 40) << "an in-place change does not resize";
}

TEST_F(ImageButtonTest, StoredButtonTakesItsPictureSize)
{
    // The reader must know the class before it meets TImageButton in the description.
    RegisterImageButton();
    struct StoredForm : forms::TForm {
        explicit StoredForm(forms::TComponent* owner) : forms::TForm(owner) {}
        TImageButton* btnPlay = nullptr;
        TImageButton* btnKept = nullptr;
    } stored(nullptr);
    std::map<std::string, std::vector<std::uint8_t>> files = {
        {"normal.bmp", forms::testing::MakeBmp(PixelRows(76, std::vector<std::uint32_t>(105, kNormal)))},
        {"down.bmp", forms::testing::MakeBmp(PixelRows(76, std::vector<std::uint32_t>(105, kDown)))},
    };
    int clicks = 0;
    forms::TFormBindings bindings;
    // Bindings connect the description's object names to these fields and its OnClick name to the
    // handler.
    bindings.Field("btnPlay", stored.btnPlay);
    bindings.Field("btnKept", stored.btnKept);
    bindings.Handler<forms::TNotifyEvent>("btnPlayClick", [&](forms::TObject*) { ++clicks; });
    forms::ReadForm(stored, R"(object frmMain: TfrmMain
  ClientWidth = 806
  ClientHeight = 633
  object btnPlay: TImageButton
    Left = 679
    Top = 533
    Width = 50
    Height = 50
    Image.Resource = 'normal.bmp'
    DownImage.Resource = 'down.bmp'
    Checked = False
    CheckGroup = 0
    Transparent = False
    AllowAllUp = False
    PushOffset = 0
    AutoSize = True
    OnClick = btnPlayClick
  end
  object btnKept: TImageButton
    Left = 1
    Top = 2
    Width = 50
    Height = 40
    Image.Resource = 'normal.bmp'
    AutoSize = False
  end
end)",
                    bindings,
                    [&](std::string_view name) { return std::span<const std::uint8_t>(files.at(std::string(name))); });
    ASSERT_NE(stored.btnPlay, nullptr);
    // AutoSize = True replaces the stored 50 x 50 with the 105 x 76 picture: right 679 + 105 =
    // 784, bottom 533 + 76 = 609.
    EXPECT_EQ(stored.btnPlay->BoundsRect(), (platform::Rect{679, 533, 784, 609}));
    EXPECT_EQ(stored.btnPlay->DownImage().Width(), 105);
    // Image.Resource is read before AutoSize = False, yet the stored 50 x 40 stays.
    EXPECT_EQ(stored.btnKept->BoundsRect(), (platform::Rect{1, 2, 51, 42})) << "the picture alone does not resize";
    // (700, 550) falls inside btnPlay's bounds, so the press and release click it once through the
    // bound handler.
    stored.HostMouseDown(MouseButton::Left, 0, 700, 550, false);
    stored.HostMouseUp(MouseButton::Left, 0, 700, 550);
    EXPECT_EQ(clicks, 1);
}

// --- Check groups -------------------------------------------------------------------

class CheckGroupTest : public ImageButtonTest {
protected:
    CheckGroupTest()
    {
        // A, B and C sit at x 10, 40 and 70 in one row, each 20 x 10, all in check group 1.
        Dress(button, true, true);
        button->SetName("A");
        for (auto [name, left] : {std::pair{"B", 40}, {"C", 70}}) {
            auto* b = NewButton(left, 10);
            b->SetName(name);
            Dress(b, true, true);
        }
        // The loop keeps no pointers, so B and C are found by name.
        b = dynamic_cast<TImageButton*>(form.FindComponent("B"));
        c = dynamic_cast<TImageButton*>(form.FindComponent("C"));
        a = button;
        for (TImageButton* each : {a, b, c}) each->SetCheckGroup(1);
        form.Repaint();
    }
    std::string Checks() const
    {
        return std::string(a->Checked() ? "A" : "-") + (b->Checked() ? "B" : "-") + (c->Checked() ? "C" : "-");
    }
    std::string Looks() const { return {Look(a), Look(b), Look(c)}; }
    std::string AllowAllUps() const
    {
        return std::string(a->AllowAllUp() ? "1" : "0") + (b->AllowAllUp() ? "1" : "0") + (c->AllowAllUp() ? "1" : "0");
    }

    TImageButton* a;
    TImageButton* b;
    TImageButton* c;
};

TEST_F(CheckGroupTest, WritingCheckedOutsideAGroup)
{
    // In group 0 each button's Checked is its own.
    for (TImageButton* each : {a, b, c}) each->SetCheckGroup(0);
    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_EQ(Checks(), "AB-");
    EXPECT_EQ(Looks(), "DDN");
    a->SetChecked(false);
    EXPECT_EQ(Checks(), "-B-");
    EXPECT_EQ(Looks(), "NDN");
}

TEST_F(CheckGroupTest, WritingCheckedInAGroup)
{
    b->SetAllowAllUp(true);
    a->SetChecked(true);
    EXPECT_EQ(Checks(), "A--");
    // Checking A sends a notice that unchecks the others and copies A's AllowAllUp (false) onto
    // them, undoing B's true.
    EXPECT_EQ(AllowAllUps(), "000") << "every other member takes A's AllowAllUp";

    b->SetAllowAllUp(true);
    b->SetChecked(true);
    EXPECT_EQ(Checks(), "-B-");
    EXPECT_EQ(Looks(), "NDN") << "A was unchecked and redrawn";
    // B's notice copies its true AllowAllUp to A and C.
    EXPECT_EQ(AllowAllUps(), "111");

    b->SetChecked(false);
    EXPECT_EQ(Checks(), "---") << "with AllowAllUp the checked member may be released";
    EXPECT_EQ(Looks(), "NNN");
}

// Checked first, grouped afterwards, so both stay checked, since a group number write sends no
// notice.
TEST_F(CheckGroupTest, UncheckingWithoutAllowAllUpChecksAgainAndUnchecksTheOthers)
{
    // Two members checked at once: checked first, grouped afterwards (a
    // group number write sends no notice).
    for (TImageButton* each : {a, b}) each->SetCheckGroup(0);
    a->SetChecked(true);
    b->SetChecked(true);
    for (TImageButton* each : {a, b}) each->SetCheckGroup(1);
    EXPECT_EQ(Checks(), "AB-");

    b->SetChecked(false);
    // Without AllowAllUp, unchecking B checks it again and its notice unchecks A.
    EXPECT_EQ(Checks(), "-B-");
    EXPECT_EQ(Looks(), "NDN");
}

TEST_F(CheckGroupTest, ClickingMembersOfAGroup)
{
    struct Step {
        const char* click;
        const char* checks;
    };
    // Clicking the checked B again keeps it checked, since AllowAllUp is off.
    const Step steps[] = {{"A", "A--"}, {"B", "-B-"}, {"B", "-B-"}, {"C", "--C"}};
    for (const Step& s : steps) {
        Click(dynamic_cast<TImageButton*>(form.FindComponent(s.click)));
        EXPECT_EQ(Checks(), s.checks) << "after clicking " << s.click;
    }
}

TEST_F(CheckGroupTest, AllowAllUpSpreadsOnlyThroughNotices)
{
    Click(b);
    b->SetAllowAllUp(true);
    // Writing AllowAllUp changes only B; the other members get it only through a notice.
    EXPECT_EQ(AllowAllUps(), "010") << "writing it changes no other member";
    Click(b);
    EXPECT_EQ(Checks(), "---") << "clicking the checked B releases it";
    EXPECT_EQ(AllowAllUps(), "111");
}

TEST_F(CheckGroupTest, GroupsAreSeparateAndOtherControlsIgnoreTheNotice)
{
    // A plain image control under the same parent receives the group's notices and must ignore
    // them.
    auto* image = new forms::TImage(&form);
    image->SetParent(&form);
    c->SetCheckGroup(2);
    c->SetChecked(true);
    a->SetChecked(true);
    // C is in group 2, so A's notice leaves it checked.
    EXPECT_EQ(Checks(), "A-C");
    TImageButton* ungrouped = NewButton(100, 50);
    Dress(ungrouped, false, false);
    Click(ungrouped);
    EXPECT_FALSE(ungrouped->Checked()) << "a click checks a button only in a group";
}

TEST_F(CheckGroupTest, ButtonWithoutParentStoresCheckedQuietly)
{
    // Without a parent, no notice is sent; Checked is stored and AutoSize still sizes the button
    // to 5.
    auto orphan = std::make_unique<TImageButton>(nullptr);
    orphan->SetCheckGroup(1);
    orphan->SetChecked(true);
    orphan->SetImage(*Solid(5, 5, kNormal));
    EXPECT_TRUE(orphan->Checked());
    EXPECT_EQ(orphan->Width(), 5);
    EXPECT_EQ(Checks(), "---") << "no notice reaches anyone";
}

// --- Input sequences ---------------------------------------------------------------

class InputTest : public ImageButtonTest {
protected:
    InputTest()
    {
        Dress(button, true, true);
        form.Repaint();
        // Each handler logs its event with the look on screen while it runs.
        button->OnClick = [this](forms::TObject*) { Note("Click"); };
        button->OnDblClick = [this](forms::TObject*) { Note("DblClick"); };
        button->OnMouseDown = [this](forms::TObject*, forms::TMouseButton m, forms::TShiftState, int, int) {
            Note(m == forms::mbLeft ? "Down" : "RightDown");
        };
        button->OnMouseUp = [this](forms::TObject*, forms::TMouseButton m, forms::TShiftState, int, int) {
            Note(m == forms::mbLeft ? "Up" : "RightUp");
        };
    }
    // Each event with the look on screen while its handler runs.
    void Note(const std::string& event) { log.push_back(event + ":" + Look(button)); }
    void Take(const std::vector<std::string>& expected)
    {
        EXPECT_EQ(log, expected);
        log.clear();
    }

    std::vector<std::string> log;
};

TEST_F(InputTest, Click)
{
    PointAt(12, 12);
    EXPECT_EQ(Look(button), 'H');
    Press(button);
    Release(button);
    // Click fires while the pressed look is still on screen; Up comes after the normal look is
    // back.
    Take({"Down:D", "Click:D", "Up:N"});
    EXPECT_EQ(button->PointerState(), ibsNormal) << "normal, not hover, though the pointer is over it";
    // The move alone, without Idle, brings the hover look to this enabled button.
    form.HostMouseMove(0, 13, 13);
    EXPECT_EQ(Look(button), 'H') << "the next move brings the hover look";
}

TEST_F(InputTest, PressAndDragOff)
{
    // The first pass runs outside a group, the second in group 1; Checked is reset at the end of
    // each pass.
    for (int group : {0, 1}) {
        button->SetCheckGroup(group);
        PointAt(12, 12);
        Press(button);
        PointAt(100, 70);  // off the button: the leave changes nothing
        EXPECT_EQ(Look(button), 'D');
        PointAt(12, 12);  // back on it
        EXPECT_EQ(Look(button), 'D');
        PointAt(100, 70);
        // Released outside, no Click fires; in a group the release still toggles Checked, so Up
        // sees the down look.
        form.HostMouseUp(MouseButton::Left, 0, 100, 70);
        // Released outside: no click; the checked look when it became checked.
        Take({"Down:D", group ? "Up:D" : "Up:N"});
        EXPECT_EQ(button->PointerState(), ibsNormal);
        EXPECT_EQ(button->Checked(), group != 0) << "in a group the release toggles all the same";
        button->SetChecked(false);
    }
}

TEST_F(InputTest, DragOffAndBackInsideStillClicks)
{
    Press(button);
    // The moves skip Idle; going off and back before the release still gives a Click.
    form.HostMouseMove(0, 100, 70);
    form.HostMouseMove(0, 12, 12);
    Release(button);
    Take({"Down:D", "Click:D", "Up:N"});
}

TEST_F(InputTest, DoubleClick)
{
    button->SetCheckGroup(1);
    button->SetAllowAllUp(true);
    Press(button);
    Release(button);
    EXPECT_TRUE(button->Checked());
    // The second press of a double click fires DblClick before Down.
    Press(button, MouseButton::Left, true);
    Release(button);
    EXPECT_FALSE(button->Checked()) << "toggled on both releases";
    // The first release checks the button, showing the down look at Up; the second unchecks it
    // because AllowAllUp is on.
    Take({"Down:D", "Click:D", "Up:D", "DblClick:D", "Down:D", "Up:N"});
}

TEST_F(InputTest, DoubleClickOutsideAGroup)
{
    Press(button);
    Release(button);
    Press(button, MouseButton::Left, true);
    Release(button);
    // Outside a group, DblClick sees the normal look left by the first release.
    Take({"Down:D", "Click:D", "Up:N", "DblClick:N", "Down:D", "Up:N"});
}

TEST_F(InputTest, RightButtonDuringALeftPress)
{
    for (int group : {0, 1}) {
        button->SetCheckGroup(group);
        Press(button);
        // The right button, pressed during the left press, releases first.
        Press(button, MouseButton::Right);
        Release(button, MouseButton::Right);
        EXPECT_EQ(button->PointerState(), ibsNormal) << "the right release ends the pressed look";
        EXPECT_EQ(button->Checked(), group != 0);
        EXPECT_EQ(Look(button), group ? 'D' : 'N') << "normal, or checked in a group";
        Release(button);
        // The right release ends the pressed look and, in a group, toggles Checked; the later left
        // release still fires Click.
        Take({"Down:D", "RightDown:D", "RightUp:" + std::string(group ? "D" : "N"),
              std::string("Click:") + (group ? "D" : "N"), std::string("Up:") + (group ? "D" : "N")});
        button->SetChecked(false);
    }
}

TEST_F(InputTest, CheckedButtonOutsideAGroupShowsHoverWhilePointedAt)
{
    button->SetChecked(true);
    EXPECT_EQ(Look(button), 'D');
    PointAt(12, 12);
    // Outside a group, a checked button shows hover while pointed at and its checked look again
    // once the pointer leaves.
    EXPECT_EQ(Look(button), 'H');
    PointAt(100, 70);
    EXPECT_EQ(Look(button), 'D');
}

TEST_F(InputTest, DisabledButtonGetsNoPressesButEnterAndLeaveStillSwitchLooks)
{
    button->SetEnabled(false);
    form.Repaint();
    Press(button);
    Release(button);
    // The disabled button gets neither presses nor this move.
    form.HostMouseMove(0, 12, 12);
    Take({});
    EXPECT_EQ(button->PointerState(), ibsNormal) << "the move went to the form";
    form.Idle();
    // The enter reaches the disabled button in the idle step and switches the look.
    EXPECT_EQ(Look(button), 'H');
    PointAt(100, 70);
    EXPECT_EQ(Look(button), 'N');
}

TEST_F(InputTest, EnterAndLeaveEndInTheButton)
{
    PointAt(12, 12);
    PointAt(100, 70);
    // No enter or leave was passed on from the button to the form.
    EXPECT_EQ(form.forwarded, 0);
}

}  // namespace
}  // namespace components
