/*
 * Checks the launcher's game start and address opening against the fixture's recording system
 * (`os`) and window system (`ws`), whose clock the tests move by hand. StartGame is checked for
 * how it builds the process it asks for, and the text helpers for the exact boxes they write from
 * a failed start, an early end or a program's error output. GamePlay holds Play while it looks at
 * the started game through `ws` timers. The game either passes three seconds, which ends with a
 * quit request to the window, or ends sooner, which lets Play go and shows a box. A later press
 * can then start the game again.
 */
#include "launcher/Actions.h"

#include "LauncherTestFixture.h"

namespace launcher {
namespace {

using ActionsTest = testing::LauncherTest;

TEST_F(ActionsTest, StartGameRunsTheFullPathQuotedWithoutArguments)
{
    // The working directory is already the game's folder, with a trailing backslash. The started
    // process must still get that folder without the backslash.
    const std::string game = "C:\\Program Files\\World of Warcraft\\Wow.exe";
    os.AddFile(game);
    os.AddFolder("C:\\Elsewhere");
    os.ChangeDirectory("C:\\Program Files\\World of Warcraft\\");
    platform::GameLaunchOptions options;
    options.wine = "wine-staging";
    options.arguments = {"-console"};
    EXPECT_TRUE(StartGame(game, options).started);
    ASSERT_EQ(os.startedProcesses.size(), 1u);
    EXPECT_EQ(os.startedProcesses[0].applicationPath, game);
    // The command line is only the quoted path. The arguments and the Wine command travel in
    // `options` for the platform to use.
    EXPECT_EQ(os.startedProcesses[0].commandLine, "\"" + game + "\"");
    EXPECT_EQ(os.startedProcesses[0].currentDirectory, "C:\\Program Files\\World of Warcraft");
    EXPECT_EQ(os.startedProcesses[0].options.wine, "wine-staging") << "the options reach the platform";
    EXPECT_EQ(os.startedProcesses[0].options.arguments, std::vector<std::string>{"-console"});
    EXPECT_TRUE(ws.messageBoxes.empty());
}

TEST_F(ActionsTest, AGameThatCannotStartComesBackWithTheCommandAndTheReason)
{
    // The recording system's next start fails at the Game step with this reason, leaving the
    // command empty.
    os.failedStart = {false, platform::ProcessStart::Step::Game, {}, "The system cannot find the file specified."};
    const platform::ProcessStart start = StartGame("C:\\Nowhere\\Wow.exe", {});
    EXPECT_FALSE(start.started);
    // The failed attempt is still recorded as a start.
    EXPECT_EQ(os.startedProcesses.size(), 1u);
    EXPECT_EQ(GameStartFailureText(start, "Launcher.ini"),
              "The game could not be started from \"C:\\Nowhere\\Wow.exe\": "
              "The system cannot find the file specified.");
    // StartGame shows no box itself; it only returns the failed start.
    EXPECT_TRUE(ws.messageBoxes.empty()) << "the window that asked shows the box";
}

// The box names the command that was tried and, for Wine and the wrapper, the
// setting that chooses it.
TEST(GameStartFailureText, NamesTheCommandAndTheKeyThatSetsIt)
{
    using Step = platform::ProcessStart::Step;
    // For Wine and the wrapper, the text names the key and the [Linux] section of the file name
    // passed in. The Game step gets no advice line. A reason that already ends in a full stop gets
    // no second one.
    struct Case {
        Step step;
        const char* command;
        const char* reason;
        const char* expected;
    } cases[] = {
        {Step::Wine, "wine", "No such file or directory",
         "The game could not be started with the Wine command \"wine\": No such file or directory.\n\n"
         "Install Wine, or set the Wine command with the key Wine in the [Linux] section of MyLauncher.ini."},
        {Step::Wrapper, "gamemoderun", "Permission denied",
         "The game could not be started with the wrapper command \"gamemoderun\": Permission denied.\n\n"
         "Install it, or correct the key Wrapper in the [Linux] section of MyLauncher.ini."},
        {Step::Game, "/games/wow/Wow.exe", "Exec format error",
         "The game could not be started from \"/games/wow/Wow.exe\": Exec format error."},
        // The system's own sentences keep their one full stop.
        {Step::Game, "C:\\Games\\Wow.exe", "Access is denied.",
         "The game could not be started from \"C:\\Games\\Wow.exe\": Access is denied."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameStartFailureText({false, c.step, c.command, c.reason}, "MyLauncher.ini"), c.expected)
            << c.command;
}

// A game marked "Run as administrator" starts only once the player agrees;
// a player who declines learns why nothing happened, and what to do.
TEST(GameStartFailureText, ADeclinedElevationSaysTheGameNeedsAdministratorRights)
{
    // With the ElevationDeclined problem, the system's reason is replaced by a sentence on
    // administrator rights.
    platform::ProcessStart declined{false, platform::ProcessStart::Step::Game, "C:\\Игры\\WoW\\Wow.exe",
                                    "The operation was canceled by the user."};
    declined.problem = platform::ProcessStart::Problem::ElevationDeclined;
    EXPECT_EQ(GameStartFailureText(declined, "Launcher.ini"),
              "The game \"C:\\Игры\\WoW\\Wow.exe\" needs administrator rights, and the request for them was "
              "declined, so it did not start.\n\n"
              "Press Play again and answer Yes when Windows asks, or ask whoever looks after this computer.");
}

TEST(GameStartFailureText, AWineWithout32BitSupportNamesWhatToInstall)
{
    // No reason text here: WineLacks32Bit alone chooses the text, with one install line per
    // distribution and the Wine key.
    platform::ProcessStart refused{false, platform::ProcessStart::Step::Wine, "wine", {}};
    refused.problem = platform::ProcessStart::Problem::WineLacks32Bit;
    EXPECT_EQ(GameStartFailureText(refused, "Launcher.ini"),
              "The game is a 32-bit program, and the Wine command \"wine\" runs 64-bit programs only.\n\n"
              "Install the 32-bit part of Wine:\n"
              "Debian, Ubuntu: sudo dpkg --add-architecture i386 && sudo apt update && sudo apt install wine32\n"
              "Arch: enable the multilib repository, then install wine.\n"
              "Fedora: sudo dnf install wine (it brings the i686 packages).\n\n"
              "Or set another Wine command with the key Wine in the [Linux] section of Launcher.ini.");
}

// --- Play: the launcher stays while the game starts ---------------------------

class RecordingPlayWindow : public PlayWindow {
public:
    // `events` keeps the order of the calls, so a test can check that the hold was let go before
    // the box appeared.
    void ShowPlayHeld(bool held) override { events.push_back(held ? "held" : "let go"); }
    void ShowPlayError(const std::string& text) override
    {
        events.push_back("box");
        boxes.push_back(text);
    }
    void RequestQuit() override { events.push_back("quit"); }

    std::vector<std::string> events;
    std::vector<std::string> boxes;
};

class PlayTest : public testing::LauncherTest {
protected:
    // Plays the fixture folder's Wow.exe with default options.
    void Press() { play.Play(testing::kFolder + "Wow.exe", {}, "Launcher.ini"); }
    // The i-th program the recording system started; `at` throws when there is none.
    platform::testing::FakeProgram& Game(std::size_t i = 0) { return *os.programs.at(i); }

    RecordingPlayWindow window;
    GamePlay play{window};
};

// How long the launcher stays depends on how the game's command fares in
// its first three seconds.
TEST_F(PlayTest, TheLauncherStaysUntilTheGameHasRunThreeSeconds)
{
    // `endsAt` is the millisecond at which the game ends, and `decidedAt` the one at which
    // GamePlay must decide. In these cases an end is noticed 50 ms after it happens, and a game
    // still running is let go of at 3000 ms. An exit code of 0 before that counts as a good start
    // and ends in a quit, while a nonzero code or a signal lets Play go and shows a box.
    struct Case {
        const char* name;
        long long endsAt;  // -1: runs on
        platform::ProcessEnd end;
        unsigned long long decidedAt;
        std::vector<std::string> events;
    } cases[] = {
        {"runs on", -1, {}, 3000, {"held", "quit"}},
        {"hands on and returns", 950, {false, 0, ""}, 1000, {"held", "quit"}},
        {"fails at once", 50, {false, 1, ""}, 100, {"held", "let go", "box"}},
        {"stopped by a signal", 2450, {true, 11, "Segmentation fault"}, 2500, {"held", "let go", "box"}},
        {"fails in the last look", 2950, {false, 1, ""}, 3000, {"held", "let go", "box"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPlayWindow caseWindow;
        GamePlay casePlay(caseWindow);
        os.programs.clear();
        // Resets the clock so that each case's times count from its own press.
        ws.now = 0;
        casePlay.Play(testing::kFolder + "Wow.exe", {}, "Launcher.ini");
        ASSERT_EQ(os.programs.size(), 1u);
        // The end is set only after time reaches `endsAt`, so the game runs until then.
        if (c.endsAt >= 0) {
            ws.AdvanceTime(static_cast<unsigned long long>(c.endsAt));
            Game().end = c.end;
        }
        // Stops 1 ms short of the decision, so the last millisecond alone must bring it.
        ws.AdvanceTime(c.decidedAt - ws.now - 1);
        EXPECT_EQ(caseWindow.events, std::vector<std::string>{"held"}) << "undecided before " << c.decidedAt;
        EXPECT_TRUE(casePlay.Watching());
        ws.AdvanceTime(1);
        EXPECT_EQ(caseWindow.events, c.events);
        EXPECT_FALSE(casePlay.Watching());
        EXPECT_EQ(ws.RunningTimers(), 0u) << "no look after the decision";
        // Only the recording system's list still holds the program, so GamePlay has dropped its
        // handle.
        EXPECT_EQ(os.programs[0].use_count(), 1) << "the launcher let go of the game";
    }
}

TEST_F(PlayTest, PlayIsHeldWhileTheGameStartsAndFreeAgainAfterAFailure)
{
    Press();
    ws.AdvanceTime(1000);
    // Both presses come while the first start is being watched.
    Press();
    Press();
    EXPECT_EQ(os.startedProcesses.size(), 1u) << "a held Play does nothing";

    // At 1100 ms the game ends with code 1 and leaves this error output, which the box quotes.
    Game().end = platform::ProcessEnd{false, 1, ""};
    Game().errorOutput = "wine: could not find the 32-bit loader\n";
    ws.AdvanceTime(100);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_NE(window.boxes[0].find("wine: could not find the 32-bit loader"), std::string::npos) << window.boxes[0];

    Press();
    EXPECT_EQ(os.startedProcesses.size(), 2u) << "Play works again";
    // The second start passes three seconds, so the launcher asks to quit.
    ws.AdvanceTime(3000);
    EXPECT_EQ(window.events, (std::vector<std::string>{"held", "let go", "box", "held", "quit"}));
    // The quit goes through the window's RequestQuit; GamePlay posts no quit itself.
    EXPECT_EQ(ws.quitPosted, 0) << "the window asks for the quit, not the action";
}

TEST_F(PlayTest, AGameThatCannotStartIsReportedWithoutHoldingPlay)
{
    // With no executable, the start fails at once. Play is not held and no timer is set.
    os.Remove(testing::kFolder + "Wow.exe");
    Press();
    EXPECT_EQ(window.events, (std::vector<std::string>{"box"}));
    EXPECT_EQ(window.boxes[0], "The game could not be started from \"" + testing::kFolder +
                                   "Wow.exe\": The system cannot find the file specified.");
    EXPECT_EQ(ws.RunningTimers(), 0u);
    EXPECT_FALSE(play.Watching());
}

// A player who declines the administrator rights that the game asks for:
// the launcher says so and stays, for another press of Play.
TEST_F(PlayTest, ADeclinedElevationIsReportedAndTheLauncherStays)
{
    os.Remove(testing::kFolder + "Wow.exe");
    // The start fails at once with the ElevationDeclined problem, so no watching begins.
    os.failedStart = {false, platform::ProcessStart::Step::Game, {}, "The operation was canceled by the user."};
    os.failedStart.problem = platform::ProcessStart::Problem::ElevationDeclined;
    Press();
    EXPECT_EQ(window.events, (std::vector<std::string>{"box"}));
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_NE(window.boxes[0].find("needs administrator rights, and the request for them was declined"),
              std::string::npos)
        << window.boxes[0];
    EXPECT_FALSE(play.Watching());
}

// The box for a command that ended at once: who, how, what it printed last,
// what to do.
TEST(GameEndedText, SaysWhoEndedHowWhatItPrintedAndWhatToDo)
{
    using Step = platform::ProcessStart::Step;
    // `printed` goes under "It printed last:", with CR LF turned into LF and trailing blank lines
    // dropped. An empty `printed` leaves that part out. A signal is given with its number and
    // name. The large code appears in hex with its description, while exit code 3 stays decimal.
    struct Case {
        Step step;
        const char* command;
        platform::ProcessEnd end;
        const char* printed;
        const char* expected;
    } cases[] = {
        {Step::Wine,
         "wine",
         {false, 1, ""},
         "it looks like wine32 is missing, you should install it.\r\n"
         "wine: failed to start \"Z:\\games\\Wow.exe\": ShellExecuteEx failed: File not found.\n\n",
         "The game stopped right after it started: the Wine command \"wine\" ended with exit code 1.\n\n"
         "It printed last:\nit looks like wine32 is missing, you should install it.\n"
         "wine: failed to start \"Z:\\games\\Wow.exe\": ShellExecuteEx failed: File not found.\n\n"
         "Check that this Wine works, or set another one with the key Wine in the [Linux] section of Launcher.ini."},
        {Step::Wrapper,
         "gamemoderun",
         {true, 9, "Killed"},
         "",
         "The game stopped right after it started: the wrapper command \"gamemoderun\" was stopped by signal 9 "
         "(Killed).\n\nCheck the key Wrapper in the [Linux] section of Launcher.ini."},
        {Step::Game,
         "C:\\Games\\Wow.exe",
         {false, 0xC0000135, "The specified module could not be found"},
         "",
         "The game stopped right after it started: \"C:\\Games\\Wow.exe\" ended with exit code 0xC0000135 "
         "(The specified module could not be found).\n\nCheck that the game's files are complete, then press Play "
         "again."},
        {Step::Game,
         "C:\\Games\\Wow.exe",
         {false, 3, ""},
         "",
         "The game stopped right after it started: \"C:\\Games\\Wow.exe\" ended with exit code 3.\n\n"
         "Check that the game's files are complete, then press Play again."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameEndedText({true, c.step, c.command, {}}, c.end, c.printed, "Launcher.ini"), c.expected)
            << c.command;
}

// What a box shows of a program's error output: its end, plainly.
TEST(LastErrorLines, KeepsTheLastTenLinesAndTwoKilobytesPlainly)
{
    std::string twelve;
    for (int i = 1; i <= 12; ++i) twelve += "line " + std::to_string(i) + "\n";
    std::string tenFrom3;
    for (int i = 3; i <= 12; ++i) tenFrom3 += (i > 3 ? "\n" : "") + std::string("line ") + std::to_string(i);
    const std::string wide(300, 'w');
    std::string sevenWide;
    // Seven 300-byte lines come to 2106 bytes without the last newline, over 2048, so the oldest
    // whole line goes. The remaining six make 1805 bytes.
    for (int i = 0; i < 7; ++i) sevenWide += wide + "\n";
    std::string sixWide = wide;
    for (int i = 1; i < 6; ++i) sixWide += "\n" + wide;
    // A long line of two-byte characters, cut at an odd byte: the cut
    // starts at a whole character.
    std::string accents;
    // The long line is 3001 bytes. Keeping its last 2048 bytes would start at byte 953, the second
    // byte of a character, so the cut moves to 954, leaving 2047 bytes.
    for (int i = 0; i < 1500; ++i) accents += "\xC3\xA9";
    const std::string accentsKept = accents.substr(954) + "z";

    struct Case {
        const char* name;
        std::string tail;
        std::string shown;
    } cases[] = {
        {"nothing", "", ""},
        {"the last ten of twelve", twelve, tenFrom3},
        {"carriage returns, colours and tabs", "\x1b[31merr:\tbad\x1b[0m\r\nnext  \r\n", "[31merr: bad[0m\nnext"},
        {"blank lines at either end", "\n\n  \nfirst\n\nlast\n\n\n", "first\n\nlast"},
        {"older lines beyond two kilobytes", sevenWide, sixWide},
        {"one long line", "x\n" + accents + "z\n", accentsKept},
    };
    // LastErrorLines gets the raw tail each time and must give exactly `shown`.
    for (const auto& c : cases) EXPECT_EQ(LastErrorLines(c.tail), c.shown) << c.name;
}

TEST_F(ActionsTest, ShellOpenHandsTheAddressOnWhole)
{
    // The address, query included, is passed unchanged. The same address given twice opens twice.
    ShellOpen("http://tolvendrik.com/index.php?module=online", "", "", kShowHidden);
    ShellOpen("http://tolvendrik.com/index.php?module=online", "", "", kShowHidden);
    ASSERT_EQ(os.shellCalls.size(), 2u) << "every call opens the address again";
    EXPECT_EQ(os.shellCalls[0].file, "http://tolvendrik.com/index.php?module=online");
    EXPECT_EQ(os.shellCalls[0].parameters, "");
    EXPECT_EQ(os.shellCalls[0].directory, "");
    // kShowHidden reaches the platform as show command 0.
    EXPECT_EQ(os.shellCalls[0].showCommand, 0);
}

}  // namespace
}  // namespace launcher
