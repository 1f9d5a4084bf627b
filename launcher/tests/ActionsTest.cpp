#include "launcher/Actions.h"

#include "LauncherTestFixture.h"

namespace launcher {
namespace {

using ActionsTest = testing::LauncherTest;

TEST_F(ActionsTest, StartGameRunsTheFullPathQuotedWithoutArguments)
{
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
    EXPECT_EQ(os.startedProcesses[0].commandLine, "\"" + game + "\"");
    EXPECT_EQ(os.startedProcesses[0].currentDirectory, "C:\\Program Files\\World of Warcraft");
    EXPECT_EQ(os.startedProcesses[0].options.wine, "wine-staging") << "the options reach the platform";
    EXPECT_EQ(os.startedProcesses[0].options.arguments, std::vector<std::string>{"-console"});
    EXPECT_TRUE(ws.messageBoxes.empty());
}

TEST_F(ActionsTest, AGameThatCannotStartComesBackWithTheCommandAndTheReason)
{
    os.failedStart = {false, platform::ProcessStart::Step::Game, {}, "The system cannot find the file specified."};
    const platform::ProcessStart start = StartGame("C:\\Nowhere\\Wow.exe", {});
    EXPECT_FALSE(start.started);
    EXPECT_EQ(os.startedProcesses.size(), 1u);
    EXPECT_EQ(GameStartFailureText(start, "Launcher.ini"),
              "The game could not be started from \"C:\\Nowhere\\Wow.exe\": "
              "The system cannot find the file specified.");
    EXPECT_TRUE(ws.messageBoxes.empty()) << "the window that asked shows the box";
}

// The box names the command that was tried and, for Wine and the wrapper, the
// setting that chooses it.
TEST(GameStartFailureText, NamesTheCommandAndTheKeyThatSetsIt)
{
    using Step = platform::ProcessStart::Step;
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

TEST_F(ActionsTest, ShellOpenHandsTheAddressOnWhole)
{
    ShellOpen("http://tolvendrik.com/index.php?module=online", "", "", kShowHidden);
    ShellOpen("http://tolvendrik.com/index.php?module=online", "", "", kShowHidden);
    ASSERT_EQ(os.shellCalls.size(), 2u) << "every call opens the address again";
    EXPECT_EQ(os.shellCalls[0].file, "http://tolvendrik.com/index.php?module=online");
    EXPECT_EQ(os.shellCalls[0].parameters, "");
    EXPECT_EQ(os.shellCalls[0].directory, "");
    EXPECT_EQ(os.shellCalls[0].showCommand, 0);
}

}  // namespace
}  // namespace launcher
