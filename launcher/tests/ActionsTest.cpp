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
    StartGame(game);
    ASSERT_EQ(os.startedProcesses.size(), 1u);
    EXPECT_EQ(os.startedProcesses[0].applicationPath, game);
    EXPECT_EQ(os.startedProcesses[0].commandLine, "\"" + game + "\"");
    EXPECT_EQ(os.startedProcesses[0].currentDirectory, "C:\\Program Files\\World of Warcraft");
}

TEST_F(ActionsTest, AGameThatCannotStartReportsNothing)
{
    StartGame("C:\\Nowhere\\Wow.exe");
    EXPECT_EQ(os.startedProcesses.size(), 1u);
    EXPECT_TRUE(ws.messageBoxes.empty());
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
