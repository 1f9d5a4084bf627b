// The main window read from its stored description, with a game folder in
// memory and a headless window system: where everything is, what lies over
// what, how it is placed, what it paints and what its handlers do.
#include "ui/MainForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Brand.h"
#include "components/image_button/ImageButton.h"
#include "components/one_instance/OneInstance.h"
#include "forms/Application.h"
#include "forms/FormLayout.h"
#include "forms/Image.h"
#include "forms/JPEGImage.h"
#include "forms/Label.h"
#include "launcher/Actions.h"
#include "launcher/LauncherState.h"
#include "launcher/PatchUpdate.h"
#include "launcher/RealmList.h"
#include "launcher/RealmStatus.h"
#include "platform/common/EmptyPanelColour.h"
#include "platform/testing/FakePlatform.h"
#include "platform/testing/FakeWindowSystem.h"
#include "ui/Resources.h"
#include "ui/WindowOutline.h"

namespace ui {
namespace {

using platform::MouseButton;
using platform::testing::FakePlatform;
using platform::testing::FakeVersion;
using platform::testing::FakeWindowSystem;

// Kept with its trailing backslash so each path in the tests is this folder plus a relative name;
// the settings file, the game's executable and the Data folder all hang from it.
const std::string kFolder = "C:\\Games\\World of Warcraft\\";
// The name the window's guard holds: this brand's and the application title's.
const std::string kGuardName = components::TOneInstance::ObjectName(TOLV_BRAND_APPLICATION_ID, "World of Warcraft");

// The window as its stored description lays it out, read from the very text
// the window is made from: the one source of the places the tests press and
// look at.
const forms::TStoredLayout& Layout()
{
    // A function-local static: the description is read and parsed on the first call only, and
    // every later call, in any test, returns that same parsed layout.
    static const forms::TStoredLayout layout = [] {
        const auto bytes = FindResource("MainForm.dfm");
        return forms::ReadStoredLayout({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }();
    return layout;
}

// Looks a control up by its stored name; Centre, OnTheStrip and the checks of each test all go
// through it.
const forms::TStoredPlace& Place(const char* name) { return Layout().Control(name); }

struct Point {
    int x, y;
};

// Integer halves: a control 75 wide at left 10 gives x = 10 + 37 = 47, so the point stays inside
// the control even for odd sizes.
Point Centre(const char* name)
{
    const forms::TStoredPlace& place = Place(name);
    return {place.left + place.width / 2, place.top + place.height / 2};
}

// A spot of the title strip that no other control covers: above the title
// text.
Point OnTheStrip() { return {Centre("lblTitle").x, Place("lblTitle").top / 2}; }

// Only a press, with no move before it and no release after it: the frame tests use it to see what
// a press alone does, such as handing a drag to the system.
void Press(TfrmMain& form, Point at, MouseButton button = MouseButton::Left, bool doubleClick = false)
{
    form.HostMouseDown(button, 0, at.x, at.y, doubleClick);
}
// Always the left button, matching the presses that the frame tests release.
void Release(TfrmMain& form, Point at) { form.HostMouseUp(MouseButton::Left, 0, at.x, at.y); }

// Asserts that nothing but the background shows at a spot chosen to show it
// (the title strip is an empty, transparent image over it; the update's
// strip is hidden while there is no update).
void ExpectUncovered(const char* what, int x, int y)
{
    // Walks every stored control; only the three named ones may cover the spot: the background
    // itself, the empty title image and the hidden update strip.
    for (const forms::TStoredPlace& place : Layout().controls)
        if (place.name != "imgBackground" && place.name != "imgTitleBar" && place.name != "stripUpdate")
            EXPECT_FALSE(place.Contains(x, y)) << what << " lies on " << place.name;
}

// Each test gets its own platform and window system, installed for the test's lifetime, and a game
// folder holding the launcher, the game's executable with a version, and the Data\enGB folder.
class MainFormTest : public ::testing::Test {
protected:
    MainFormTest()
    {
        // The launcher state is shared by all tests; clearing it first keeps a setting read by an
        // earlier test from leaking into this one.
        launcher::State = {};
        // The launcher runs from the game folder, which is where it looks for the executable and
        // for its settings.
        os.moduleFileName = kFolder + "Launcher.exe";
        os.AddFile(kFolder + "Launcher.exe");
        os.AddFile(kFolder + "Wow.exe");
        FakeVersion version;
        // The comma-separated version becomes the dotted one in the title: "3, 3, 5, 12340" reads
        // as 3.3.5.12340 in the creation test.
        version.strings["040904E4"]["FileVersion"] = "3, 3, 5, 12340";
        os.SetVersion(kFolder + "Wow.exe", version);
        // The folder the realm list is written into at creation.
        os.AddFolder(kFolder + "Data\\enGB");
    }
    ~MainFormTest() override
    {
        // The application goes first, then frmMain is cleared, and the shared state is reset last,
        // so nothing of this test remains for the next.
        app.reset();
        frmMain = nullptr;
        launcher::State = {};
    }

    TfrmMain& Create()
    {
        // A new application on each call, so the looping tests can create the window again after
        // resetting app and frmMain.
        app = std::make_unique<forms::TApplication>();
        app->SetTitle("World of Warcraft");
        // CreateForm fills frmMain; the window is made but not yet shown.
        app->CreateForm(frmMain);
        return *frmMain;
    }
    // Creates the window and runs the loop once: shown, placed and painted.
    TfrmMain& CreateAndShow()
    {
        Create();
        app->Run();
        frmMain->Idle();
        return *frmMain;
    }
    // The native window made most recently; tests that create the window again see the newest one.
    platform::testing::FakeNativeWindow& Window() { return *ws.LastWindow(); }

    void Click(Point at) { Click(at.x, at.y); }
    // A move first, then a press and a release at the same spot, so the control under the pointer
    // sees the whole click a user would make.
    void Click(int x, int y, MouseButton button = MouseButton::Left)
    {
        frmMain->HostMouseMove(0, x, y);
        frmMain->HostMouseDown(button, 0, x, y, false);
        frmMain->HostMouseUp(button, 0, x, y);
    }

    FakePlatform os;
    FakeWindowSystem ws;
    // Declared after the two objects they install, so they are built after those objects and
    // undone before those objects are destroyed.
    platform::testing::ScopedPlatform installPlatform{os};
    platform::testing::ScopedWindowSystem installWindowSystem{ws};
    // Declared last; the destructor resets it explicitly before anything else.
    std::unique_ptr<forms::TApplication> app;
};

TEST_F(MainFormTest, EveryControlIsAtItsPlaceAndSize)
{
    // Read, aligned and sized to their pictures, the controls still sit
    // exactly where the description puts them.
    TfrmMain& form = Create();
    // The form's size is the client size the description gives; the shape and placement tests use
    // the same two numbers.
    EXPECT_EQ(form.Width(), Layout().clientWidth);
    EXPECT_EQ(form.Height(), Layout().clientHeight);
    std::vector<std::string> names;
    for (const forms::TStoredPlace& p : Layout().controls) {
        names.push_back(p.name);
        // Found by name and cast; a name in the description with no control of that name fails the
        // whole test here.
        auto* control = dynamic_cast<forms::TControl*>(form.FindComponent(p.name));
        ASSERT_NE(control, nullptr) << p.name;
        EXPECT_EQ(control->Left(), p.left) << p.name;
        EXPECT_EQ(control->Top(), p.top) << p.name;
        EXPECT_EQ(control->Width(), p.width) << p.name;
        EXPECT_EQ(control->Height(), p.height) << p.name;
        // The update's strip shows only while there is an update to show.
        EXPECT_EQ(control->Visible() && control->Enabled(), p.name != "stripUpdate") << p.name;
    }
    // The exact order of the stored controls. imgTitleBar comes after lblTitle, and the press test
    // expects a press on the label to reach the title image.
    EXPECT_EQ(names,
              (std::vector<std::string>{"imgBackground", "lblTitle", "imgTitleBar", "btnPlay", "btnExit", "btnMinimize",
                                        "btnSystem", "btnOptions", "btnRealm", "btnSupport", "stripUpdate",
                                        "WebBrowser"}));
    ASSERT_NE(form.OneInstance, nullptr);
    EXPECT_TRUE(form.OneInstance->Active());
    ASSERT_NE(form.VersionInfo, nullptr);
    // Twelve controls from the list, plus the instance guard and the version information, make 14
    // components.
    EXPECT_EQ(form.Components().size(), 14u);
}

TEST_F(MainFormTest, APressGoesToTheTopmostControl)
{
    TfrmMain& form = Create();
    // The spot is checked against the description first, so that its case below tests where the
    // press goes, not a spot some other control happens to cover.
    ExpectUncovered("the recessed strip", 300, 540);
    struct Case {
        const char* what;
        Point at;
        forms::TControl* expected;
    } cases[] = {
        {"the title text lies under the title strip", Centre("lblTitle"), form.imgTitleBar},
        {"the title strip without text", OnTheStrip(), form.imgTitleBar},
        {"the emblem", Centre("btnSystem"), form.btnSystem},
        {"minimise", Centre("btnMinimize"), form.btnMinimize},
        {"close", Centre("btnExit"), form.btnExit},
        {"the news panel", Centre("WebBrowser"), form.WebBrowser},
        {"the recessed strip", {300, 540}, form.imgBackground},
        {"Play", Centre("btnPlay"), form.btnPlay},
        {"Options", Centre("btnOptions"), form.btnOptions},
        {"Realm", Centre("btnRealm"), form.btnRealm},
        {"Support", Centre("btnSupport"), form.btnSupport},
    };
    for (const auto& c : cases) EXPECT_EQ(form.ControlAtPoint(c.at.x, c.at.y, false), c.expected) << c.what;
}

TEST_F(MainFormTest, CreationShapesTheWindowAndComposesTheTitle)
{
    TfrmMain& form = Create();
    // The window is shaped once at creation, with the outline for the stored client size, compared
    // rectangle by rectangle with WindowOutline.
    EXPECT_EQ(Window().shapeCalls, 1);
    EXPECT_EQ(Window().shape, WindowOutline(Layout().clientWidth, Layout().clientHeight));
    // The stored title gives way to the brand and the game's dotted version; the same text becomes
    // the application title, the form caption, the native caption and the label.
    EXPECT_EQ(app->Title(), "Tolvendrik 3.3.5.12340");
    EXPECT_EQ(form.Caption(), "Tolvendrik 3.3.5.12340");
    EXPECT_EQ(Window().caption, "Tolvendrik 3.3.5.12340");
    EXPECT_EQ(form.lblTitle->Caption(), "Tolvendrik 3.3.5.12340");
    // Creation writes the realm list into Data\enGB, with the bytes RealmListBytes makes from the
    // two values shown.
    EXPECT_EQ(os.FileContent(kFolder + "Data\\enGB\\realmlist.wtf"), launcher::RealmListBytes("tolvendrik.com", "eu"));
    ASSERT_EQ(Window().icon.size(), 5u) << "the 32-bit images of the program icon up to 64 pixels";
    // Largest first: 64 at the front, 16 at the back.
    EXPECT_EQ(Window().icon[0].width, 64);
    EXPECT_EQ(Window().icon[4].width, 16);
    EXPECT_FALSE(Window().shown) << "not visible before the loop shows it";
}

// The first show centres the window on one monitor's work area: the one
// under the pointer, else the primary one (listed first). A second monitor
// left of or above the main one lies at negative coordinates; the window
// never straddles two monitors.
TEST_F(MainFormTest, TheFirstShowCentresOnTheWorkAreaOfOneMonitor)
{
    using platform::Rect;
    using platform::testing::FakeMonitor;
    // The main monitor, 1920 x 1080 with a task bar of 40 pixels at the bottom.
    const FakeMonitor main{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
    // The expected places imply a window of 806 × 634: on the main work area, (1920 − 806) / 2 =
    // 557 and (1040 − 634) / 2 = 203.
    const FakeMonitor right{{1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}};
    const FakeMonitor left{{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}};
    // Its work area starts 28 pixels below the monitor's top, so the window's top is −996 + (996 −
    // 634) / 2 = −815.
    const FakeMonitor above{{0, -1024, 1280, 0}, {0, -996, 1280, 0}};  // its panel on top
    const FakeMonitor apart{{2000, 0, 3280, 1024}, {2000, 0, 3280, 1024}};
    // A work area of 800 × 576, smaller than the window in both directions: the window goes to the
    // area's top-left corner, (0, 24).
    const FakeMonitor small{{0, 0, 800, 600}, {0, 24, 800, 600}};
    struct Pointer {
        bool known;
        int x, y;
    };
    // With the pointer unknown, the primary monitor, listed first, is chosen.
    const Pointer unknown{false, 0, 0};
    struct Case {
        const char* what;
        std::vector<FakeMonitor> monitors;
        Pointer pointer;
        int left, top;
    } cases[] = {
        {"one monitor", {main}, unknown, 557, 203},
        {"pointer on the main one, second to the right", {main, right}, {true, 100, 100}, 557, 203},
        {"pointer on the right one", {main, right}, {true, 2000, 500}, 2477, 223},
        {"second left of the main one, pointer unknown", {main, left}, unknown, 557, 203},
        {"pointer on the left one", {main, left}, {true, -5, 900}, -1043, 195},
        {"pointer on the one above", {main, above}, {true, 640, -500}, 237, -815},
        {"pointer in the gap between monitors", {main, apart}, {true, 1960, 10}, 557, 203},
        {"a work area smaller than the window", {small}, unknown, 0, 24},
    };
    for (const auto& c : cases) {
        // On the right monitor the window goes to 1920 + 557 = 2477 and (1080 − 634) / 2 = 223. At
        // x = 1960 the pointer is in the gap between 1920 and 2000, on no monitor, so the window
        // falls back to the main one at (557, 203).
        ws.monitors = c.monitors;
        ws.pointerKnown = c.pointer.known;
        ws.pointerX = c.pointer.x;
        ws.pointerY = c.pointer.y;
        CreateAndShow();
        EXPECT_TRUE(Window().shown) << c.what;
        EXPECT_EQ(Window().shownLeft, c.left) << c.what;
        EXPECT_EQ(Window().shownTop, c.top) << c.what;
        const Rect placed{Window().shownLeft, Window().shownTop, Window().shownLeft + Layout().clientWidth,
                          Window().shownTop + Layout().clientHeight};
        // Counts the work areas that hold the whole window; overlapping areas would make the count
        // more than one.
        int holding = 0;
        for (const FakeMonitor& monitor : c.monitors) {
            const Rect& area = monitor.workArea;
            if (placed.left >= area.left && placed.top >= area.top && placed.right <= area.right &&
                placed.bottom <= area.bottom)
                ++holding;
        }
        // Skipped when the first area is narrower than the window, as in the 800-pixel case, where
        // no area can hold it.
        if (c.monitors.front().workArea.Width() >= Layout().clientWidth)
            EXPECT_EQ(holding, 1) << c.what << ": the window lies inside exactly one work area";
        // Dropped at the end of each case, so the next CreateAndShow makes a new window and shows
        // it for the first time.
        app.reset();
        frmMain = nullptr;
    }
}

TEST_F(MainFormTest, UncoveredSpotsShowTheBackgroundAndTheTitleIsDrawn)
{
    TfrmMain& form = CreateAndShow();
    forms::TJPEGImage background;
    // The same background the window is built from, decoded here so the two can be compared pixel
    // for pixel.
    background.LoadFromBytes(FindResource("background.jpg"));
    // Guards the comparison: the background spans the whole client width.
    ASSERT_EQ(background.Width(), Layout().clientWidth);
    const forms::TSurface& surface = form.Surface();
    struct Spot {
        const char* what;
        int x, y;
    } spots[] = {
        {"the left margin of the panel", 1, 300}, {"the right margin", 804, 300}, {"under the panel", 400, 511},
        {"the recessed strip", 300, 545},         {"the wordmark", 500, 600},     {"a bottom corner", 805, 632},
        {"the title strip's end", 770, 28},
    };
    for (const auto& s : spots) {
        ExpectUncovered(s.what, s.x, s.y);
        // Only the low 24 bits are compared, which leaves out whatever the top byte holds.
        EXPECT_EQ(surface.Pixel(s.x, s.y) & 0xFFFFFF, background.Pixels().Pixel(s.x, s.y) & 0xFFFFFF) << s.what;
    }

    const forms::TStoredPlace& label = Place("lblTitle");
    int whiteInTitle = 0;
    // Scans the label's rows from its left edge to x = 300 only.
    for (int y = label.top; y < label.Bottom(); ++y)
        for (int x = label.left; x < 300; ++x) {
            const std::uint32_t p = surface.Pixel(x, y);
            // A pixel with all three channels above 230 counts as white; more than 50 such pixels
            // show that the text was drawn.
            if (((p >> 16) & 0xFF) > 230 && ((p >> 8) & 0xFF) > 230 && (p & 0xFF) > 230) ++whiteInTitle;
        }
    EXPECT_GT(whiteInTitle, 50) << "the white title text is drawn over the strip";
}

TEST_F(MainFormTest, TheButtonsStartTheGameAndOpenTheServersPages)
{
    CreateAndShow();
    // Each button opens a page through the shell, in the order clicked: Options, Realm, then
    // Support twice, which opens its page twice rather than once.
    Click(Centre("btnOptions"));
    Click(Centre("btnRealm"));
    Click(Centre("btnSupport"));
    Click(Centre("btnSupport"));
    ASSERT_EQ(os.shellCalls.size(), 4u);
    EXPECT_EQ(os.shellCalls[0].file, "http://tolvendrik.com/index.php?module=create");
    EXPECT_EQ(os.shellCalls[1].file, "http://tolvendrik.com/index.php?module=online");
    EXPECT_EQ(os.shellCalls[2].file, "http://www.facebook.com/tolvendrik");
    EXPECT_EQ(os.shellCalls[3].file, "http://www.facebook.com/tolvendrik");
    // Every page is opened with the show command 0.
    for (const auto& call : os.shellCalls) EXPECT_EQ(call.showCommand, 0);
    EXPECT_EQ(ws.quitPosted, 0);

    Click(Centre("btnPlay"));
    ASSERT_EQ(os.startedProcesses.size(), 1u);
    EXPECT_EQ(os.startedProcesses[0].applicationPath, kFolder + "Wow.exe");
    // The command line is the executable's path in quotes, with no arguments.
    EXPECT_EQ(os.startedProcesses[0].commandLine, "\"" + kFolder + "Wow.exe\"");
    EXPECT_EQ(FakePlatform::Key(os.startedProcesses[0].currentDirectory), FakePlatform::Key(kFolder));
    // The launcher stays, Play held, for the game's first seconds.
    EXPECT_EQ(ws.quitPosted, 0);
    EXPECT_TRUE(frmMain->btnPlay->Checked());
    // Exactly the watch period: once it has run out, the quit is posted, and not before it, as
    // checked just above.
    ws.AdvanceTime(launcher::kGameWatchMilliseconds);
    EXPECT_EQ(ws.quitPosted, 1);
}

// A game whose command ends with a failure in its first seconds is reported
// over the window, with the application's title; Play is let go.
TEST_F(MainFormTest, AGameThatEndsAtOnceIsReportedAndPlayIsLetGo)
{
    CreateAndShow();
    Click(Centre("btnPlay"));
    ASSERT_EQ(os.programs.size(), 1u);
    EXPECT_TRUE(frmMain->btnPlay->Checked());
    // The game's program is made to end with this result, with a line on its error output.
    os.programs[0]->end = platform::ProcessEnd{false, 1, ""};
    os.programs[0]->errorOutput = "wine: something went wrong\n";
    // One poll interval is enough for the launcher to see the end and report it.
    ws.AdvanceTime(launcher::kGamePollMilliseconds);
    ASSERT_EQ(ws.messageBoxes.size(), 1u);
    EXPECT_EQ(ws.messageBoxes[0].caption, "Tolvendrik 3.3.5.12340");
    EXPECT_EQ(ws.messageBoxes[0].flags, 16u);
    // The box quotes the game's error output.
    EXPECT_NE(ws.messageBoxes[0].text.find("wine: something went wrong"), std::string::npos);
    EXPECT_FALSE(frmMain->btnPlay->Checked());
    // The full watch period then passes and no quit is posted.
    ws.AdvanceTime(launcher::kGameWatchMilliseconds);
    EXPECT_EQ(ws.quitPosted, 0) << "the launcher stays";
}

// Play hands the [Linux] settings to the platform; a game that does not start
// is reported over the window, which stays, and a later Play tries again.
TEST_F(MainFormTest, PlayTakesTheLinuxSettingsAndAGameThatCannotStartLeavesTheWindowOpen)
{
    os.AddFile(kFolder + "Launcher.ini");
    // The quoted part keeps its blank: the wrapper is split into two arguments, not three.
    os.SetProfileValue(kFolder + "Launcher.ini", "Linux", "Wrapper", "gamemoderun \"my tool\"");
    // The path is passed on as written, tilde and all.
    os.SetProfileValue(kFolder + "Launcher.ini", "Linux", "Wine", "~/wine/bin/wine");
    CreateAndShow();
    // Removed after the window shows, so it is the start itself that fails, not the folder check
    // at creation.
    os.Remove(kFolder + "Wow.exe");
    Click(Centre("btnPlay"));
    // The failed attempt is still recorded as a started process, with the settings that went with
    // it.
    ASSERT_EQ(os.startedProcesses.size(), 1u);
    EXPECT_EQ(os.startedProcesses[0].options.wrapper, (std::vector<std::string>{"gamemoderun", "my tool"}));
    EXPECT_EQ(os.startedProcesses[0].options.wine, "~/wine/bin/wine");
    EXPECT_EQ(os.startedProcesses[0].options.launcherFolder, kFolder);
    ASSERT_EQ(ws.messageBoxes.size(), 1u);
    EXPECT_EQ(ws.messageBoxes[0].caption, "Tolvendrik 3.3.5.12340");
    EXPECT_EQ(ws.messageBoxes[0].flags, 16u);
    EXPECT_EQ(ws.quitPosted, 0) << "the launcher stays";

    os.AddFile(kFolder + "Wow.exe");
    Click(Centre("btnPlay"));
    // The second Play starts the game and adds no box; the quit then follows the watch period as
    // usual.
    EXPECT_EQ(os.startedProcesses.size(), 2u);
    EXPECT_EQ(ws.messageBoxes.size(), 1u);
    ws.AdvanceTime(launcher::kGameWatchMilliseconds);
    EXPECT_EQ(ws.quitPosted, 1);
}

TEST_F(MainFormTest, TheFrameClosesMinimisesAndHandsTheDragToTheSystem)
{
    struct Case {
        const char* what;
        void (*act)(TfrmMain&);
        int quits, minimizes, moves;
    } cases[] = {
        {"close button",
         [](TfrmMain& f) {
             // Close acts on the release: the last case, a press alone, posts no quit.
             Press(f, Centre("btnExit"));
             Release(f, Centre("btnExit"));
         },
         1, 0, 0},
        {"Esc", [](TfrmMain& f) { f.HostKeyChar(27); }, 1, 0, 0},
        {"another key", [](TfrmMain& f) { f.HostKeyChar('a'); }, 0, 0, 0},
        {"one click on the emblem",
         [](TfrmMain& f) {
             Press(f, Centre("btnSystem"));
             Release(f, Centre("btnSystem"));
         },
         0, 0, 0},
        {"a double click on the emblem",
         [](TfrmMain& f) {
             Press(f, Centre("btnSystem"));
             Release(f, Centre("btnSystem"));
             // The second press carries the double-click flag. Only this pair closes the window; a
             // single click on the emblem does nothing.
             Press(f, Centre("btnSystem"), MouseButton::Left, true);
             Release(f, Centre("btnSystem"));
         },
         1, 0, 0},
        {"minimise",
         [](TfrmMain& f) {
             Press(f, Centre("btnMinimize"));
             Release(f, Centre("btnMinimize"));
         },
         0, 1, 0},
        {"left press on the title text", [](TfrmMain& f) { Press(f, Centre("lblTitle")); }, 0, 0, 1},
        {"right press on the strip", [](TfrmMain& f) { Press(f, OnTheStrip(), MouseButton::Right); }, 0, 0, 1},
        {"middle press on the strip", [](TfrmMain& f) { Press(f, OnTheStrip(), MouseButton::Middle); }, 0, 0, 1},
        {"double click on the strip",
         [](TfrmMain& f) {
             Press(f, OnTheStrip());
             // Each press on the strip, the double one included, hands a move to the system, so
             // two presses make two moves.
             Press(f, OnTheStrip(), MouseButton::Left, true);
         },
         0, 0, 2},
        {"press on the close button", [](TfrmMain& f) { Press(f, Centre("btnExit")); }, 0, 0, 0},
    };
    // Each case runs on a window system of its own, so counts from one case cannot add into the
    // next; the fixture's own window system is put back afterwards.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWindowSystem fresh;
        platform::InstallWindowSystem(&fresh);
        TfrmMain& form = CreateAndShow();
        c.act(form);
        EXPECT_EQ(fresh.quitPosted, c.quits);
        EXPECT_EQ(fresh.minimizeCalls, c.minimizes);
        EXPECT_EQ(fresh.LastWindow()->systemMoves, c.moves);
        // Every move handed to the system comes with at least one release of the capture.
        EXPECT_EQ(fresh.LastWindow()->captureReleases >= c.moves, true);
        app.reset();
        frmMain = nullptr;
        platform::InstallWindowSystem(&ws);
    }
}

TEST_F(MainFormTest, AfterADragTheNextClickIsNotSwallowed)
{
    TfrmMain& form = CreateAndShow();
    // The window system keeps the release of a drag to itself.
    form.HostMouseDown(MouseButton::Left, 0, OnTheStrip().x, OnTheStrip().y, false);
    // No control keeps the capture after the press, because the release never comes; otherwise the
    // next click would go to the strip instead of Options.
    EXPECT_EQ(form.CaptureControl(), nullptr);
    Click(Centre("btnOptions"));
    EXPECT_EQ(os.shellCalls.size(), 1u);
}

TEST_F(MainFormTest, TheNewsPanelLoadsTheLauncherPageAndHandsLaterLinksOff)
{
    CreateAndShow();
    ASSERT_EQ(Window().browsers.size(), 1u);
    auto& view = *Window().browsers[0];
    // The view sits exactly over the stored place of the news panel.
    EXPECT_EQ(view.bounds.left, Place("WebBrowser").left);
    EXPECT_EQ(view.bounds.top, Place("WebBrowser").top);
    EXPECT_EQ(view.bounds.Width(), Place("WebBrowser").width);
    EXPECT_EQ(view.bounds.Height(), Place("WebBrowser").height);
    ASSERT_EQ(view.navigations, std::vector<std::string>{"http://tolvendrik.com/launcher.php"});

    // False lets a navigation go ahead; the first one, the launcher's own request for its page, is
    // let through.
    EXPECT_FALSE(view.events.BrowserBeforeNavigate("http://tolvendrik.com/launcher.php", false)) << "the first passes";
    view.events.BrowserUserInput();
    // After user input a link is cancelled and handed to the shell; the scheme is matched
    // regardless of case, as the upper-case HTTPS shows.
    EXPECT_TRUE(view.events.BrowserBeforeNavigate("HTTPS://tolvendrik.com/news/1", true));
    EXPECT_TRUE(view.events.BrowserBeforeNavigate("mailto:gm@tolvendrik.com", true));
    // about:blank is cancelled too, but it is not handed off: only two shell calls follow.
    EXPECT_TRUE(view.events.BrowserBeforeNavigate("about:blank", false));
    // The browser's input reaches the panel: a second click hands off again.
    view.events.BrowserUserInput();
    EXPECT_TRUE(view.events.BrowserBeforeNavigate("https://tolvendrik.com/news/2", true));
    ASSERT_EQ(os.shellCalls.size(), 2u);
    EXPECT_EQ(os.shellCalls[0].file, "HTTPS://tolvendrik.com/news/1");
    EXPECT_EQ(os.shellCalls[1].file, "https://tolvendrik.com/news/2");
}

// A page that cannot be reached: the view steps aside and the panel's place
// shows the empty colour with a note in the window's font; the page is asked
// for again once a minute, and the next one that loads takes the note away.
TEST_F(MainFormTest, AnUnreachablePageShowsTheNoteUntilTheNextPageLoads)
{
    TfrmMain& form = CreateAndShow();
    auto& view = *Window().browsers[0];
    const forms::TStoredPlace& panel = Place("WebBrowser");
    auto panelPixels = [&] {
        std::vector<std::uint32_t> pixels;
        for (int y = panel.top; y < panel.Bottom(); ++y)
            for (int x = panel.left; x < panel.left + panel.width; ++x)
                pixels.push_back(form.Surface().Pixel(x, y) & 0xFFFFFF);
        return pixels;
    };
    // The empty colour packed as 0xRRGGBB, the same form the masked surface pixels take.
    const std::uint32_t empty = platform::kEmptyPanelColour.red << 16 | platform::kEmptyPanelColour.green << 8 |
                                platform::kEmptyPanelColour.blue;
    const std::vector<std::uint32_t> loading = panelPixels();
    // While nothing has loaded, every pixel of the panel's place is the empty colour.
    EXPECT_EQ(std::count(loading.begin(), loading.end(), empty), static_cast<long>(loading.size()))
        << "until a page shows, the panel is the empty colour";

    EXPECT_FALSE(view.events.BrowserBeforeNavigate("http://tolvendrik.com/launcher.php", false));
    // Idle after the failure repaints, so the note is on the surface when the pixels are read.
    view.events.BrowserPageFailed();
    form.Idle();
    EXPECT_TRUE(form.WebBrowser->PageFailed());
    const std::vector<std::uint32_t> note = panelPixels();
    const auto notePixels = std::count_if(note.begin(), note.end(), [&](std::uint32_t p) { return p != empty; });
    // Between 100 and 5000 changed pixels: a line of text, neither a blank panel nor a page.
    EXPECT_GT(notePixels, 100) << "the note is drawn";
    EXPECT_LT(notePixels, 5000) << "a short line, not a page";
    // Writes the whole window as a binary PPM: the header, then three bytes per pixel (red, green,
    // blue), row by row.
    if (const char* shots = std::getenv("TOLV_UPDATE_STRIP_SHOTS")) {
        const forms::TSurface& surface = form.Surface();
        std::string ppm = "P6\n" + std::to_string(surface.Width()) + " " + std::to_string(surface.Height()) + "\n255\n";
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x) {
                const std::uint32_t p = surface.Pixel(x, y);
                ppm += static_cast<char>(p >> 16 & 0xFF), ppm += static_cast<char>(p >> 8 & 0xFF);
                ppm += static_cast<char>(p & 0xFF);
            }
        if (std::FILE* file = std::fopen((std::string(shots) + "/news-note.ppm").c_str(), "wb")) {
            std::fwrite(ppm.data(), 1, ppm.size(), file);
            std::fclose(file);
        }
    }

    // One millisecond short of the retry period asks for nothing; the last millisecond asks for
    // the page again.
    ws.AdvanceTime(TfrmMain::kNewsRetryMilliseconds - 1);
    EXPECT_EQ(view.navigations.size(), 1u) << "not asked again before a minute";
    ws.AdvanceTime(1);
    ASSERT_EQ(view.navigations.size(), 2u);
    EXPECT_EQ(view.navigations[1], "http://tolvendrik.com/launcher.php");
    EXPECT_FALSE(view.events.BrowserBeforeNavigate("http://tolvendrik.com/launcher.php", false))
        << "the page asked for again is the launcher's own navigation";
    view.events.BrowserPageFailed();
    ws.AdvanceTime(TfrmMain::kNewsRetryMilliseconds);
    ASSERT_EQ(view.navigations.size(), 3u) << "again while it fails";

    // A load after the retries: the panel's pixels return to those from before any failure, and no
    // retry follows, even over three periods.
    EXPECT_FALSE(view.events.BrowserBeforeNavigate("http://tolvendrik.com/launcher.php", false));
    view.events.BrowserPageLoaded();
    form.Idle();
    EXPECT_FALSE(form.WebBrowser->PageFailed());
    EXPECT_EQ(panelPixels(), loading) << "the note is gone beneath the page";
    ws.AdvanceTime(3 * TfrmMain::kNewsRetryMilliseconds);
    EXPECT_EQ(view.navigations.size(), 3u) << "a loaded page is left alone";
    // Once a page has loaded, a navigation the launcher did not ask for is cancelled even without
    // user input.
    EXPECT_TRUE(view.events.BrowserBeforeNavigate("https://tolvendrik.com/news/1", false))
        << "later navigations are still the page's own, and cancelled";
}

// Started minimised: the application goes to the task bar, and neither the
// window nor the news page appears until the user restores it.
TEST_F(MainFormTest, AMinimisedStartShowsTheWindowAndAsksForThePageOnlyOnRestore)
{
    ws.startsMinimized = true;
    CreateAndShow();
    // Starting minimised minimises once and shows nothing. The restore then shows the window once
    // and asks for the page once, with no second minimise.
    EXPECT_EQ(ws.minimizeCalls, 1);
    EXPECT_FALSE(Window().shown);
    for (const auto* view : Window().browsers) EXPECT_TRUE(view->navigations.empty()) << "no page before the restore";

    ws.Restore();

    EXPECT_TRUE(Window().shown);
    EXPECT_EQ(Window().showCalls, 1);
    ASSERT_EQ(Window().browsers.size(), 1u);
    EXPECT_EQ(Window().browsers[0]->navigations, std::vector<std::string>{"http://tolvendrik.com/launcher.php"});
    EXPECT_EQ(ws.minimizeCalls, 1);
}

// The browser refuses the request: the standard error box, and the window
// is placed and shown all the same.
TEST_F(MainFormTest, ARefusedNavigateRequestIsReportedAndTheWindowStillShows)
{
    Create();
    // Makes the native window, and with it the browser view, before the loop, so the error can be
    // set before the loop starts the navigation.
    frmMain->HandleNeeded();
    ASSERT_EQ(Window().browsers.size(), 1u);
    Window().browsers[0]->navigateError = "Unspecified error";

    app->Run();

    ASSERT_EQ(ws.messageBoxes.size(), 1u);
    // The browser's message is shown with a full stop added, under the application's title.
    EXPECT_EQ(ws.messageBoxes[0].text, "Unspecified error.");
    EXPECT_EQ(ws.messageBoxes[0].caption, app->Title());
    EXPECT_EQ(ws.messageBoxes[0].flags, 16u);
    EXPECT_TRUE(Window().shown);
}

TEST_F(MainFormTest, AnIncompleteGameFolderKeepsTheStoredTitle)
{
    os.Remove(kFolder + "Wow.exe");
    TfrmMain& form = Create();
    // The folder check at creation reports the missing executable, with flags 64 unlike the 16 of
    // the other boxes, and posts a quit.
    ASSERT_EQ(ws.messageBoxes.size(), 1u);
    EXPECT_EQ(ws.messageBoxes[0].text, "Tolvendrik Launcher must be in the same folder with WoW.exe");
    EXPECT_EQ(ws.messageBoxes[0].caption, "Tolvendrik Launcher");
    EXPECT_EQ(ws.messageBoxes[0].flags, 64u);
    EXPECT_EQ(ws.quitPosted, 1);
    // The captions keep the stored text without the version, and the application title stays as
    // Create set it.
    EXPECT_EQ(form.Caption(), "Tolvendrik");
    EXPECT_EQ(form.lblTitle->Caption(), "Tolvendrik");
    EXPECT_EQ(app->Title(), "World of Warcraft");
}

// A copy that asks to end during start-up does all of its start-up work but
// never shows its window, and its news panel asks for no page.
TEST_F(MainFormTest, ACopyToldToEndDuringStartUpNeverShowsItsWindow)
{
    struct Case {
        const char* what;
        bool otherCopyRuns;
        bool gameFolderComplete;
        std::size_t boxes;
        bool realmListWritten;
    } cases[] = {
        {"a second copy", true, true, 0, true},
        {"an incomplete game folder", false, false, 1, false},
    };
    const std::string realmList = kFolder + "Data\\enGB\\realmlist.wtf";
    for (const Case& c : cases) {
        // Each case starts without a realm list, so whether creation wrote one shows in the last
        // check.
        if (os.FileContent(realmList)) os.Remove(realmList);
        std::unique_ptr<platform::NamedObject> firstCopy;
        // Holding the guard's name before the window is made turns this window into the second
        // copy; the object is released when the iteration ends.
        if (c.otherCopyRuns) firstCopy = os.OpenNamedObject(kGuardName).object;
        if (!c.gameFolderComplete) os.Remove(kFolder + "Wow.exe");
        ws.messageBoxes.clear();
        ws.bringToFrontCalls = 0;

        CreateAndShow();
        EXPECT_EQ(ws.messageBoxes.size(), c.boxes) << c.what;
        EXPECT_EQ(Window().showCalls, 0) << c.what;
        EXPECT_FALSE(frmMain->Visible()) << c.what;
        for (auto* view : Window().browsers) EXPECT_TRUE(view->navigations.empty()) << c.what;
        // A second copy still writes the realm list; a copy stopped by the folder check does not.
        EXPECT_EQ(os.FileContent(realmList) == launcher::RealmListBytes("tolvendrik.com", "eu"), c.realmListWritten)
            << c.what;
        app.reset();
        frmMain = nullptr;
        launcher::State = {};
        // Put back for the next case and for the fixture's later use.
        os.AddFile(kFolder + "Wow.exe");
    }
}

// The first copy's guard answers a later copy's call by bringing the window
// forward; the later copy asks before it ends.
TEST_F(MainFormTest, ASecondStartBringsTheFirstWindowForward)
{
    CreateAndShow();
    ASSERT_TRUE(Window().shown);
    EXPECT_EQ(ws.bringToFrontCalls, 0);
    // Opening the guard's name again finds it held; calling its holder brings the first window
    // forward once.
    auto second = os.OpenNamedObject(kGuardName);
    ASSERT_TRUE(second.alreadyExisted);
    EXPECT_TRUE(second.object->CallHolder());
    EXPECT_EQ(ws.bringToFrontCalls, 1);
}

TEST_F(MainFormTest, ARealmListThatCannotBeWrittenIsReportedAndTheWindowStillOpens)
{
    os.AddFile(kFolder + "Data\\enGB\\realmlist.wtf", "old", platform::faReadOnly);
    CreateAndShow();
    ASSERT_EQ(ws.messageBoxes.size(), 1u);
    // In the message, the path continues with forward slashes after the folder, although the file
    // was added with backslashes.
    EXPECT_EQ(ws.messageBoxes[0].text, "File access denied: " + kFolder + "Data/enGB/realmlist.wtf.");
    EXPECT_EQ(ws.messageBoxes[0].caption, "Tolvendrik 3.3.5.12340");
    EXPECT_EQ(ws.messageBoxes[0].flags, 16u);
    // The read-only file keeps its old content.
    EXPECT_EQ(os.FileContent(kFolder + "Data\\enGB\\realmlist.wtf"), "old");
    EXPECT_TRUE(Window().shown);
}


// --- The update beside the window ---------------------------------------------

namespace update_tests {

using launcher::UpdateStatus;
using Kind = UpdateStatus::Kind;
using patches::PatchProgress;
using patches::SessionOutcome;
using patches::SessionResult;

// The session, scripted: the stages of an install of a required list.
launcher::UpdateRunner RequiredInstall()
{
    // The runner ignores its second argument and reports the three stages in order before it
    // returns the installed result; the download goes from 0 to 3000 bytes.
    return [](const launcher::UpdateProgress& progress, bool) {
        progress({PatchProgress::Stage::Checking});
        progress({PatchProgress::Stage::Downloading, "Data/patch-4.MPQ", 0, 3000, true});
        progress({PatchProgress::Stage::Installing, "", 3000, 3000, true});
        return SessionResult{SessionOutcome::Installed, "The update to version 2 is installed."};
    };
}

// The strip's part of the surface, as 24-bit pixels.
std::vector<std::uint32_t> StripPixels(const forms::TSurface& surface, const forms::TStoredPlace& strip)
{
    // Row by row, left to right: index i is column i % width of row i / width, which ChangedHalves
    // relies on.
    std::vector<std::uint32_t> pixels;
    for (int y = strip.top; y < strip.Bottom(); ++y)
        for (int x = strip.left; x < strip.left + strip.width; ++x) pixels.push_back(surface.Pixel(x, y) & 0xFFFFFF);
    return pixels;
}

// The bottom of the window as a PPM file, for a person to look at.
void SaveBottom(const forms::TSurface& surface, const std::string& path)
{
    // From row 500 down to the bottom: with the window 634 high, that is 134 rows.
    const int top = 500, width = surface.Width(), height = surface.Height() - top;
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = top; y < top + height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = surface.Pixel(x, y);
            ppm += static_cast<char>(p >> 16 & 0xFF), ppm += static_cast<char>(p >> 8 & 0xFF);
            ppm += static_cast<char>(p & 0xFF);
        }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A folder that cannot be written fails the test rather than skipping the shot.
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(ppm.data(), 1, ppm.size(), file);
    std::fclose(file);
}

}  // namespace update_tests

TEST_F(MainFormTest, TheUpdateStartsAfterTheFirstFrameAndAPressDuringItsInstallStartsTheGameAfterIt)
{
    using namespace update_tests;
    // The patch list as the settings give it; the start-up reads them.
    os.AddFile(kFolder + "Launcher.ini");
    // Both the manifest address and the key are set; without either one there is no update, as the
    // next test shows.
    os.SetProfileValue(kFolder + "Launcher.ini", "Patches", "ManifestURL",
                       "https://patches.example.org/wow/manifest.json");
    os.SetProfileValue(kFolder + "Launcher.ini", "Patches", "PublicKey", "RWQ...");
    launcher::MakeUpdateRunner = [] { return RequiredInstall(); };
    CreateAndShow();
    EXPECT_EQ(launcher::State.PatchManifestURLs,
              std::vector<std::string>{"https://patches.example.org/wow/manifest.json"});
    EXPECT_EQ(launcher::State.PatchPublicKey, "RWQ...");
    // Nothing starts before the first frame is painted; calling the window's first-paint callback
    // starts one worker and shows the strip in its checking state.
    EXPECT_TRUE(ws.workers.empty()) << "nothing of the update before the first frame";
    EXPECT_FALSE(frmMain->stripUpdate->Visible());
    ASSERT_TRUE(Window().firstPainted);
    Window().firstPainted();
    ASSERT_EQ(ws.workers.size(), 1u);
    EXPECT_TRUE(frmMain->stripUpdate->Visible());
    EXPECT_EQ(frmMain->stripUpdate->Status().kind, Kind::Checking);

    // Runs the worker, which queues its progress; the handed-over steps then run one by one until
    // the strip reads Downloading. The assertion ends the loop if nothing is left.
    ws.RunWorkers();
    while (frmMain->Update().Status().kind != Kind::Downloading) ASSERT_TRUE(ws.RunNextHandedOver());
    // Play pressed during a required download starts nothing yet; the press is kept, and the strip
    // says so.
    Click(Centre("btnPlay"));
    EXPECT_TRUE(os.startedProcesses.empty()) << "a required list holds Play while it downloads";
    EXPECT_EQ(frmMain->stripUpdate->Status().line, "Play starts when the update is in place");
    // The rest of the handed-over steps bring the install and then the kept start.
    ws.RunHandedOver();
    ASSERT_EQ(os.startedProcesses.size(), 1u) << "the kept press starts the game right after the install";
    EXPECT_EQ(os.startedProcesses[0].applicationPath, kFolder + "Wow.exe");
    EXPECT_EQ(frmMain->stripUpdate->Status().kind, Kind::Installed);
    // The game's start is watched as ever.
    EXPECT_TRUE(frmMain->btnPlay->Checked());
    // The runner maker is shared with other tests, so it is cleared at the end.
    launcher::MakeUpdateRunner = nullptr;
}

TEST_F(MainFormTest, WithoutAPatchListThereIsNoUpdate)
{
    launcher::MakeUpdateRunner = [] { return update_tests::RequiredInstall(); };
    struct Case {
        const char* what;
        std::vector<std::string> urls;
        std::string key;
    } cases[] = {
        {"no address, no key", {}, ""},
        {"an address without a key", {"https://patches.example.org/wow/manifest.json"}, ""},
        {"a key without an address", {}, "RWQ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        launcher::State = {};
        os.AddFile(kFolder + "Launcher.ini");
        // An empty address stands for no list; the settings file is written again for each case.
        os.SetProfileValue(kFolder + "Launcher.ini", "Patches", "ManifestURL", c.urls.empty() ? "" : c.urls[0]);
        os.SetProfileValue(kFolder + "Launcher.ini", "Patches", "PublicKey", c.key);
        CreateAndShow();
        EXPECT_EQ(launcher::State.PatchManifestURLs, c.urls);
        EXPECT_EQ(launcher::State.PatchPublicKey, c.key);
        // The first-paint callback is called only when the window has one.
        if (Window().firstPainted) Window().firstPainted();
        EXPECT_TRUE(ws.workers.empty());
        EXPECT_FALSE(frmMain->stripUpdate->Visible());
        Click(Centre("btnPlay"));
        // Play starts the game at once, because nothing holds it.
        EXPECT_EQ(os.startedProcesses.size(), 1u);
        os.startedProcesses.clear();
        app.reset();
        frmMain = nullptr;
    }
    launcher::MakeUpdateRunner = nullptr;
}

// Each state over the artwork's dark well, in the window's font; hidden,
// the window is the artwork alone. With TOLV_UPDATE_STRIP_SHOTS naming a
// folder, the bottom of the window in each state is saved there.
TEST_F(MainFormTest, TheStripDrawsEachStateOverTheArtwork)
{
    using namespace update_tests;
    TfrmMain& form = CreateAndShow();
    const forms::TStoredPlace& strip = Place("stripUpdate");
    // The strip's pixels while it is hidden: the bare artwork that every state is compared with.
    const std::vector<std::uint32_t> artwork = StripPixels(form.Surface(), strip);
    const char* shots = std::getenv("TOLV_UPDATE_STRIP_SHOTS");

    auto status = [](Kind kind, std::string line) {
        UpdateStatus s;
        s.kind = kind;
        s.line = std::move(line);
        return s;
    };
    UpdateStatus downloading = status(Kind::Downloading, "Downloading Data/enGB/patch-enGB-4.MPQ");
    downloading.file = "Data/enGB/patch-enGB-4.MPQ";
    // 700 MiB of 1200 MiB: PaintDownload computes 734003200 × 100 / 1258291200 = 58 and draws "58
    // %".
    downloading.done = 734'003'200;
    downloading.total = 1'258'291'200;
    downloading.bytesPerSecond = 11'400'000;
    downloading.secondsLeft = 46;
    // The same download with Play waiting: only the line and the flag differ.
    UpdateStatus waiting = downloading;
    waiting.line = "Play starts when the update is in place";
    waiting.playWaits = true;
    const struct {
        const char* name;
        UpdateStatus status;
    } states[] = {
        {"checking", status(Kind::Checking, "Checking for updates\u2026")},
        {"downloading", downloading},
        {"play-waits", waiting},
        {"installing", status(Kind::Installing, "Installing the update\u2026")},
        {"up-to-date", status(Kind::UpToDate, "Up to date")},
        {"installed", status(Kind::Installed, "The update to version 7 is installed.")},
        {"offline", status(Kind::NotInstalled, "No update: no mirror of the patch list answered "
                                               "(https://patches.example.org/wow/manifest.json: connection refused); "
                                               "playing with the installed files.")},
        {"refused", status(Kind::NotInstalled, "Update refused: the patch list was changed after it was signed "
                                               "(the signature does not match the list).")},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.name);
        form.stripUpdate->SetStatus(s.status);
        // SetStatus invalidates the strip and Idle repaints it, so the surface holds the new
        // state.
        form.Idle();
        const std::vector<std::uint32_t> drawn = StripPixels(form.Surface(), strip);
        std::size_t changed = 0;
        // Counts the pixels that differ from the artwork; a drawn state must change more than 200
        // of them.
        for (std::size_t i = 0; i < drawn.size(); ++i) changed += drawn[i] != artwork[i];
        EXPECT_GT(changed, 200u) << "the state is drawn";
        if (shots) SaveBottom(form.Surface(), std::string(shots) + "/" + s.name + ".ppm");
    }
    // An empty status hides the strip again, and the artwork must come back pixel for pixel.
    form.stripUpdate->SetStatus({});
    form.Idle();
    EXPECT_EQ(StripPixels(form.Surface(), strip), artwork) << "hidden, the artwork shows as it is";
}

// --- The realm's status ----------------------------------------------------

namespace realm_tests {

using launcher::RealmStatus;
using update_tests::SaveBottom;
using update_tests::StripPixels;

// A connector that answers from the test and records what it was asked.
struct ScriptedRealm {
    std::vector<std::string> asked;
    platform::TcpProbeResult answer;
    launcher::RealmConnector Connector()
    {
        // Captures this, so the ScriptedRealm must outlive the installed connector; each test
        // clears SystemRealmConnector at its end. The third argument is ignored.
        return [this](const std::string& host, unsigned port, int) {
            asked.push_back(host + ":" + std::to_string(port));
            return answer;
        };
    }
};

// How many pixels of the strip's left and right halves differ from `artwork`.
std::pair<std::size_t, std::size_t> ChangedHalves(const std::vector<std::uint32_t>& drawn,
                                                  const std::vector<std::uint32_t>& artwork, int width)
{
    std::size_t left = 0, right = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        if (drawn[i] != artwork[i]) (static_cast<int>(i % width) < width / 2 ? left : right) += 1;
    return {left, right};
}

}  // namespace realm_tests

TEST_F(MainFormTest, TheRealmIsCheckedAfterTheFirstFrameAndItsStatusDrawnAtTheStripsRightEnd)
{
    using namespace realm_tests;
    ScriptedRealm realm;
    // The realm answers, with 23 in the second field; the status read back is Online with 23.
    realm.answer = {true, 23};
    launcher::SystemRealmConnector = realm.Connector();
    os.AddFile(kFolder + "Launcher.ini");
    // Host and port are given as one setting, and the connector is asked for exactly that host and
    // port.
    os.SetProfileValue(kFolder + "Launcher.ini", "Options", "RealmListURL", "logon.example.org:8085");
    TfrmMain& form = CreateAndShow();
    const forms::TStoredPlace& strip = Place("stripUpdate");
    const std::vector<std::uint32_t> artwork = StripPixels(form.Surface(), strip);
    EXPECT_TRUE(ws.workers.empty()) << "nothing before the first frame";
    ASSERT_TRUE(Window().firstPainted);
    Window().firstPainted();
    ASSERT_EQ(ws.workers.size(), 1u);
    // The strip stays hidden while the first check runs, and that check does not hold Play.
    EXPECT_FALSE(form.stripUpdate->Visible()) << "nothing while the first check runs";

    Click(Centre("btnPlay"));
    EXPECT_EQ(os.startedProcesses.size(), 1u) << "a check under way never holds Play";
    os.startedProcesses.clear();

    ws.RunWorkers();
    ws.RunHandedOver();
    EXPECT_EQ(realm.asked, std::vector<std::string>{"logon.example.org:8085"});
    EXPECT_TRUE(form.stripUpdate->Visible());
    EXPECT_EQ(form.stripUpdate->Realm(), (RealmStatus{RealmStatus::Kind::Online, 23}));
    form.Idle();
    const std::vector<std::uint32_t> online = StripPixels(form.Surface(), strip);
    const auto [onlineLeft, onlineRight] = ChangedHalves(online, artwork, strip.width);
    // With no update, PaintRealm draws only at the right end, so the left half matches the artwork
    // exactly.
    EXPECT_EQ(onlineLeft, 0u) << "without an update the left of the strip stays the artwork";
    EXPECT_GT(onlineRight, 100u) << "the mark and the line are drawn at the right end";
    const char* shots = std::getenv("TOLV_UPDATE_STRIP_SHOTS");
    if (shots) SaveBottom(form.Surface(), std::string(shots) + "/realm-online.ppm");

    // A minute later the realm is gone.
    realm.answer = {};
    // One interval later the next check runs and gets the empty answer, which reads as
    // unreachable.
    ws.AdvanceTime(launcher::RealmStatusCheck::kIntervalMilliseconds);
    ws.RunWorkers();
    ws.RunHandedOver();
    EXPECT_EQ(form.stripUpdate->Realm().kind, RealmStatus::Kind::Unreachable);
    form.Idle();
    EXPECT_NE(StripPixels(form.Surface(), strip), online);
    if (shots) SaveBottom(form.Surface(), std::string(shots) + "/realm-unreachable.ppm");
    Click(Centre("btnPlay"));
    EXPECT_EQ(os.startedProcesses.size(), 1u) << "an unreachable realm never holds Play";

    // Beside an update's line, both show, the update's on the left.
    launcher::UpdateStatus checking;
    checking.kind = launcher::UpdateStatus::Kind::Checking;
    checking.line = "Checking for updates\u2026";
    // An update's status set beside the realm's draws both: the update's text on the left, the
    // realm's at the right end.
    form.stripUpdate->SetStatus(checking);
    form.Idle();
    const auto [bothLeft, bothRight] = ChangedHalves(StripPixels(form.Surface(), strip), artwork, strip.width);
    EXPECT_GT(bothLeft, 100u);
    EXPECT_GT(bothRight, 100u);
    if (shots) SaveBottom(form.Surface(), std::string(shots) + "/realm-beside-update.ppm");
    launcher::SystemRealmConnector = nullptr;
}

TEST_F(MainFormTest, NoRealmCheckWhenSwitchedOffOrWithoutAHost)
{
    using namespace realm_tests;
    ScriptedRealm realm;
    launcher::SystemRealmConnector = realm.Connector();
    // Three settings that turn the check off: the switch at 0, an empty list, and a port above
    // 65535.
    const struct {
        const char* what;
        const char* realmStatus;
        const char* realmList;
    } cases[] = {
        {"RealmStatus=0", "0", "logon.example.org"},
        {"an empty realm list", "", ""},
        {"a port that is no port", "1", "logon.example.org:99999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        launcher::State = {};
        os.AddFile(kFolder + "Launcher.ini");
        os.SetProfileValue(kFolder + "Launcher.ini", "Options", "RealmStatus", c.realmStatus);
        os.SetProfileValue(kFolder + "Launcher.ini", "Options", "RealmListURL", c.realmList);
        CreateAndShow();
        ASSERT_TRUE(Window().firstPainted);
        Window().firstPainted();
        EXPECT_TRUE(ws.workers.empty());
        // No worker and no timer: no check runs now, and none is scheduled.
        EXPECT_EQ(ws.RunningTimers(), 0u);
        EXPECT_FALSE(frmMain->stripUpdate->Visible());
        app.reset();
        frmMain = nullptr;
    }
    // Across all the cases, the connector is never asked.
    EXPECT_TRUE(realm.asked.empty());
    launcher::SystemRealmConnector = nullptr;
}

}  // namespace
}  // namespace ui
