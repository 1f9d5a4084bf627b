// The main window read from its stored description, with a game folder in
// memory and a headless window system: where everything is, what lies over
// what, how it is placed, what it paints and what its handlers do.
#include "ui/MainForm.h"

#include <gtest/gtest.h>

#include <memory>

#include "components/image_button/ImageButton.h"
#include "components/one_instance/OneInstance.h"
#include "forms/Application.h"
#include "forms/Image.h"
#include "forms/JPEGImage.h"
#include "forms/Label.h"
#include "launcher/LauncherState.h"
#include "launcher/RealmList.h"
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

const std::string kFolder = "C:\\Games\\World of Warcraft\\";

class MainFormTest : public ::testing::Test {
protected:
    MainFormTest()
    {
        launcher::State = {};
        os.moduleFileName = kFolder + "Launcher.exe";
        os.AddFile(kFolder + "Launcher.exe");
        os.AddFile(kFolder + "Wow.exe");
        FakeVersion version;
        version.strings["040904E4"]["FileVersion"] = "3, 3, 5, 12340";
        os.SetVersion(kFolder + "Wow.exe", version);
        os.AddFolder(kFolder + "Data\\enGB");
    }
    ~MainFormTest() override
    {
        app.reset();
        frmMain = nullptr;
        launcher::State = {};
    }

    TfrmMain& Create()
    {
        app = std::make_unique<forms::TApplication>();
        app->SetTitle("World of Warcraft");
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
    platform::testing::FakeNativeWindow& Window() { return *ws.LastWindow(); }

    void Click(int x, int y, MouseButton button = MouseButton::Left)
    {
        frmMain->HostMouseMove(0, x, y);
        frmMain->HostMouseDown(button, 0, x, y, false);
        frmMain->HostMouseUp(button, 0, x, y);
    }

    FakePlatform os;
    FakeWindowSystem ws;
    platform::testing::ScopedPlatform installPlatform{os};
    platform::testing::ScopedWindowSystem installWindowSystem{ws};
    std::unique_ptr<forms::TApplication> app;
};

TEST_F(MainFormTest, EveryControlIsAtItsPlaceAndSize)
{
    TfrmMain& form = Create();
    EXPECT_EQ(form.Width(), 806);
    EXPECT_EQ(form.Height(), 633);
    struct Place {
        const char* name;
        int left, top, width, height;
    } places[] = {
        {"imgBackground", 0, 0, 806, 633}, {"lblTitle", 35, 10, 720, 16},   {"imgTitleBar", 0, 0, 806, 30},
        {"btnPlay", 679, 533, 105, 76},    {"btnExit", 779, 4, 21, 21},     {"btnMinimize", 756, 4, 21, 21},
        {"btnSystem", 11, 6, 19, 20},      {"btnOptions", 22, 580, 111, 33}, {"btnRealm", 139, 580, 111, 33},
        {"btnSupport", 255, 580, 39, 33},  {"WebBrowser", 3, 30, 800, 480},
    };
    for (const auto& p : places) {
        auto* control = dynamic_cast<forms::TControl*>(form.FindComponent(p.name));
        ASSERT_NE(control, nullptr) << p.name;
        EXPECT_EQ(control->Left(), p.left) << p.name;
        EXPECT_EQ(control->Top(), p.top) << p.name;
        EXPECT_EQ(control->Width(), p.width) << p.name;
        EXPECT_EQ(control->Height(), p.height) << p.name;
        EXPECT_TRUE(control->Visible() && control->Enabled()) << p.name;
    }
    ASSERT_NE(form.OneInstance, nullptr);
    EXPECT_TRUE(form.OneInstance->Active());
    ASSERT_NE(form.VersionInfo, nullptr);
    EXPECT_EQ(form.Components().size(), 13u);
}

TEST_F(MainFormTest, APressGoesToTheTopmostControl)
{
    TfrmMain& form = Create();
    struct Case {
        const char* what;
        int x, y;
        forms::TControl* expected;
    } cases[] = {
        {"the title text lies under the title strip", 60, 15, form.imgTitleBar},
        {"the title strip's empty end", 600, 2, form.imgTitleBar},
        {"the emblem", 15, 10, form.btnSystem},
        {"minimise", 760, 10, form.btnMinimize},
        {"close", 790, 10, form.btnExit},
        {"the news panel", 400, 200, form.WebBrowser},
        {"the recessed strip", 300, 540, form.imgBackground},
        {"Play", 730, 570, form.btnPlay},
        {"Options", 60, 590, form.btnOptions},
        {"Realm", 190, 590, form.btnRealm},
        {"Support", 270, 590, form.btnSupport},
    };
    for (const auto& c : cases) EXPECT_EQ(form.ControlAtPoint(c.x, c.y, false), c.expected) << c.what;
}

TEST_F(MainFormTest, CreationShapesTheWindowAndComposesTheTitle)
{
    TfrmMain& form = Create();
    EXPECT_EQ(Window().shapeCalls, 1);
    EXPECT_EQ(Window().shape, WindowOutline(806, 633));
    EXPECT_EQ(app->Title(), "Tolvendrik 3.3.5.12340");
    EXPECT_EQ(form.Caption(), "Tolvendrik 3.3.5.12340");
    EXPECT_EQ(Window().caption, "Tolvendrik 3.3.5.12340");
    EXPECT_EQ(form.lblTitle->Caption(), "Tolvendrik 3.3.5.12340");
    EXPECT_EQ(os.FileContent(kFolder + "Data\\enGB\\realmlist.wtf"),
              launcher::RealmListBytes("tolvendrik.com", "eu"));
    ASSERT_EQ(Window().icon.size(), 3u) << "the 32-bit images of the program icon";
    EXPECT_EQ(Window().icon[0].width, 48);
    EXPECT_EQ(Window().icon[2].width, 16);
    EXPECT_FALSE(Window().shown) << "not visible before the loop shows it";
}

TEST_F(MainFormTest, TheFirstShowCentresOnTheVirtualScreen)
{
    struct Case {
        int screenWidth, screenHeight, left, top;
    } cases[] = {
        {1920, 1080, 557, 223},
        {3840, 1080, 1517, 223},  // two monitors side by side: across the seam
        {800, 600, 0, 0},         // smaller than the window
        {1024, 600, 109, 0},
        {807, 634, 0, 0},
    };
    for (const auto& c : cases) {
        ws.screenWidth = c.screenWidth;
        ws.screenHeight = c.screenHeight;
        CreateAndShow();
        EXPECT_TRUE(Window().shown);
        EXPECT_EQ(Window().shownLeft, c.left) << c.screenWidth << "x" << c.screenHeight;
        EXPECT_EQ(Window().shownTop, c.top) << c.screenWidth << "x" << c.screenHeight;
        app.reset();
        frmMain = nullptr;
    }
}

TEST_F(MainFormTest, UncoveredSpotsShowTheBackgroundAndTheTitleIsDrawn)
{
    TfrmMain& form = CreateAndShow();
    forms::TJPEGImage background;
    background.LoadFromBytes(FindResource("background.jpg"));
    ASSERT_EQ(background.Width(), 806);
    const forms::TSurface& surface = form.Surface();
    struct Spot {
        const char* what;
        int x, y;
    } spots[] = {
        {"the left margin of the panel", 1, 300}, {"the right margin", 804, 300}, {"under the panel", 400, 511},
        {"the recessed strip", 300, 545},        {"the wordmark", 500, 600},     {"a bottom corner", 805, 632},
        {"the title strip's end", 770, 28},
    };
    for (const auto& s : spots)
        EXPECT_EQ(surface.Pixel(s.x, s.y) & 0xFFFFFF, background.Pixels().Pixel(s.x, s.y) & 0xFFFFFF) << s.what;

    int whiteInTitle = 0;
    for (int y = 10; y < 26; ++y)
        for (int x = 35; x < 300; ++x) {
            const std::uint32_t p = surface.Pixel(x, y);
            if (((p >> 16) & 0xFF) > 230 && ((p >> 8) & 0xFF) > 230 && (p & 0xFF) > 230) ++whiteInTitle;
        }
    EXPECT_GT(whiteInTitle, 50) << "the white title text is drawn over the strip";
}

TEST_F(MainFormTest, TheButtonsStartTheGameAndOpenTheServersPages)
{
    CreateAndShow();
    Click(130, 595);  // Options
    Click(190, 595);  // Realm
    Click(270, 595);  // Support
    Click(270, 595);
    ASSERT_EQ(os.shellCalls.size(), 4u);
    EXPECT_EQ(os.shellCalls[0].file, "http://tolvendrik.com/index.php?module=create");
    EXPECT_EQ(os.shellCalls[1].file, "http://tolvendrik.com/index.php?module=online");
    EXPECT_EQ(os.shellCalls[2].file, "http://www.facebook.com/tolvendrik");
    EXPECT_EQ(os.shellCalls[3].file, "http://www.facebook.com/tolvendrik");
    for (const auto& call : os.shellCalls) EXPECT_EQ(call.showCommand, 0);
    EXPECT_EQ(ws.quitPosted, 0);

    Click(730, 570);  // Play
    ASSERT_EQ(os.startedProcesses.size(), 1u);
    EXPECT_EQ(os.startedProcesses[0].applicationPath, kFolder + "Wow.exe");
    EXPECT_EQ(os.startedProcesses[0].commandLine, "\"" + kFolder + "Wow.exe\"");
    EXPECT_EQ(FakePlatform::Key(os.startedProcesses[0].currentDirectory), FakePlatform::Key(kFolder));
    EXPECT_EQ(ws.quitPosted, 1);
}

TEST_F(MainFormTest, TheFrameClosesMinimisesAndHandsTheDragToTheSystem)
{
    struct Case {
        const char* what;
        void (*act)(TfrmMain&);
        int quits, minimizes, moves;
    } cases[] = {
        {"close button", [](TfrmMain& f) {
             f.HostMouseDown(MouseButton::Left, 0, 790, 10, false);
             f.HostMouseUp(MouseButton::Left, 0, 790, 10);
         }, 1, 0, 0},
        {"Esc", [](TfrmMain& f) { f.HostKeyChar(27); }, 1, 0, 0},
        {"another key", [](TfrmMain& f) { f.HostKeyChar('a'); }, 0, 0, 0},
        {"one click on the emblem", [](TfrmMain& f) {
             f.HostMouseDown(MouseButton::Left, 0, 15, 10, false);
             f.HostMouseUp(MouseButton::Left, 0, 15, 10);
         }, 0, 0, 0},
        {"a double click on the emblem", [](TfrmMain& f) {
             f.HostMouseDown(MouseButton::Left, 0, 15, 10, false);
             f.HostMouseUp(MouseButton::Left, 0, 15, 10);
             f.HostMouseDown(MouseButton::Left, 0, 15, 10, true);
             f.HostMouseUp(MouseButton::Left, 0, 15, 10);
         }, 1, 0, 0},
        {"minimise", [](TfrmMain& f) {
             f.HostMouseDown(MouseButton::Left, 0, 760, 10, false);
             f.HostMouseUp(MouseButton::Left, 0, 760, 10);
         }, 0, 1, 0},
        {"left press on the title text", [](TfrmMain& f) { f.HostMouseDown(MouseButton::Left, 0, 60, 15, false); }, 0, 0, 1},
        {"right press on the strip", [](TfrmMain& f) { f.HostMouseDown(MouseButton::Right, 0, 400, 5, false); }, 0, 0, 1},
        {"middle press on the strip", [](TfrmMain& f) { f.HostMouseDown(MouseButton::Middle, 0, 400, 5, false); }, 0, 0, 1},
        {"double click on the strip", [](TfrmMain& f) {
             f.HostMouseDown(MouseButton::Left, 0, 400, 5, false);
             f.HostMouseDown(MouseButton::Left, 0, 400, 5, true);
         }, 0, 0, 2},
        {"press on the close button", [](TfrmMain& f) { f.HostMouseDown(MouseButton::Left, 0, 790, 10, false); }, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWindowSystem fresh;
        platform::InstallWindowSystem(&fresh);
        TfrmMain& form = CreateAndShow();
        c.act(form);
        EXPECT_EQ(fresh.quitPosted, c.quits);
        EXPECT_EQ(fresh.minimizeCalls, c.minimizes);
        EXPECT_EQ(fresh.LastWindow()->systemMoves, c.moves);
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
    form.HostMouseDown(MouseButton::Left, 0, 400, 5, false);
    EXPECT_EQ(form.CaptureControl(), nullptr);
    Click(130, 595);
    EXPECT_EQ(os.shellCalls.size(), 1u);
}

TEST_F(MainFormTest, TheNewsPanelLoadsTheLauncherPageAndHandsLaterLinksOff)
{
    CreateAndShow();
    ASSERT_EQ(Window().browsers.size(), 1u);
    auto& view = *Window().browsers[0];
    EXPECT_EQ(view.bounds.left, 3);
    EXPECT_EQ(view.bounds.top, 30);
    EXPECT_EQ(view.bounds.Width(), 800);
    EXPECT_EQ(view.bounds.Height(), 480);
    ASSERT_EQ(view.navigations, std::vector<std::string>{"http://tolvendrik.com/launcher.php"});

    EXPECT_FALSE(view.events.BrowserBeforeNavigate("http://tolvendrik.com/launcher.php")) << "the first passes";
    EXPECT_TRUE(view.events.BrowserBeforeNavigate("HTTPS://tolvendrik.com/news/1"));
    EXPECT_TRUE(view.events.BrowserBeforeNavigate("mailto:gm@tolvendrik.com"));
    EXPECT_TRUE(view.events.BrowserBeforeNavigate("about:blank"));
    ASSERT_EQ(os.shellCalls.size(), 1u);
    EXPECT_EQ(os.shellCalls[0].file, "HTTPS://tolvendrik.com/news/1");
}

TEST_F(MainFormTest, AnIncompleteGameFolderKeepsTheStoredTitle)
{
    os.Remove(kFolder + "Wow.exe");
    TfrmMain& form = Create();
    ASSERT_EQ(ws.messageBoxes.size(), 1u);
    EXPECT_EQ(ws.messageBoxes[0].caption, "Tolvendrik Launcher");
    EXPECT_EQ(ws.quitPosted, 1);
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
        if (os.FileContent(realmList)) os.Remove(realmList);
        std::unique_ptr<platform::NamedObject> firstCopy;
        if (c.otherCopyRuns) firstCopy = os.OpenNamedObject("World of Warcraft").object;
        if (!c.gameFolderComplete) os.Remove(kFolder + "Wow.exe");
        ws.messageBoxes.clear();
        ws.bringToFrontCalls = 0;

        CreateAndShow();
        EXPECT_EQ(ws.messageBoxes.size(), c.boxes) << c.what;
        EXPECT_EQ(Window().showCalls, 0) << c.what;
        EXPECT_FALSE(frmMain->Visible()) << c.what;
        for (auto* view : Window().browsers) EXPECT_TRUE(view->navigations.empty()) << c.what;
        EXPECT_EQ(os.FileContent(realmList) == launcher::RealmListBytes("tolvendrik.com", "eu"), c.realmListWritten)
            << c.what;
        app.reset();
        frmMain = nullptr;
        launcher::State = {};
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
    auto second = os.OpenNamedObject("World of Warcraft");
    ASSERT_TRUE(second.alreadyExisted);
    EXPECT_TRUE(second.object->CallHolder());
    EXPECT_EQ(ws.bringToFrontCalls, 1);
}

TEST_F(MainFormTest, ARealmListThatCannotBeWrittenIsReportedAndTheWindowStillOpens)
{
    os.AddFile(kFolder + "Data\\enGB\\realmlist.wtf", "old", platform::faReadOnly);
    CreateAndShow();
    ASSERT_EQ(ws.messageBoxes.size(), 1u);
    EXPECT_EQ(ws.messageBoxes[0].text, "File access denied.");
    EXPECT_EQ(ws.messageBoxes[0].caption, "Tolvendrik 3.3.5.12340");
    EXPECT_EQ(ws.messageBoxes[0].flags, 16u);
    EXPECT_EQ(os.FileContent(kFolder + "Data\\enGB\\realmlist.wtf"), "old");
    EXPECT_TRUE(Window().shown);
}

}  // namespace
}  // namespace ui
