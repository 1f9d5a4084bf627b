// The command that starts the game: what runs first, the argv entries in
// their order, the prefix, and how the paths of the settings are taken.
#include "platform/linux/GameCommand.h"

#include <gtest/gtest.h>

namespace platform::linux_os {
namespace {

using Words = std::vector<std::string>;
using Step = ProcessStart::Step;

TEST(ResolveSettingPath, TakesRelativePathsFromTheLauncherFolderAndExpandsHome)
{
    struct Case {
        const char* value;
        const char* folder;
        const char* expected;
    } cases[] = {
        {"prefix", "/games/wow/", "/games/wow/prefix"},
        {"prefix", "/games/wow", "/games/wow/prefix"},
        {"../wine/bin/wine", "/games/wow/", "/games/wow/../wine/bin/wine"},
        {"./wine", "/games/wow/", "/games/wow/./wine"},
        {"/opt/wine/bin/wine", "/games/wow/", "/opt/wine/bin/wine"},
        {"~/.wine-wow", "/games/wow/", "/home/player/.wine-wow"},
        {"~", "/games/wow/", "/home/player"},
        {"~player/x", "/games/wow/", "/games/wow/~player/x"},  // only the own home is expanded
        {"my prefix", "/games/my wow/", "/games/my wow/my prefix"},
        {"", "/games/wow/", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveSettingPath(c.value, c.folder, "/home/player"), c.expected) << c.value;
    EXPECT_EQ(ResolveSettingPath("~/p", "/g/", "/home/player/"), "/home/player/p");
}

TEST(ResolveCommand, KeepsNamesForThePathLookup)
{
    EXPECT_EQ(ResolveCommand("wine-staging", "/games/wow/", "/home/p"), "wine-staging");
    EXPECT_EQ(ResolveCommand("bin/wine", "/games/wow/", "/home/p"), "/games/wow/bin/wine");
    EXPECT_EQ(ResolveCommand("~/bin/wine", "/games/wow/", "/home/p"), "/home/p/bin/wine");
    EXPECT_EQ(ResolveCommand("/usr/bin/wine", "/games/wow/", "/home/p"), "/usr/bin/wine");
}

struct CommandCase {
    const char* name;
    GameLaunchOptions options;
    bool native;
    LaunchEnvironment environment;
    Words arguments;
    Step firstStep;
    std::string wineBehindWrapper;
    std::optional<std::string> winePrefix;
};

const std::string kGame = "/games/my wow/Wow.exe";
const std::string kFolder = "/games/my wow/";
const LaunchEnvironment kPlain{"/home/p", ""};

const CommandCase kCommandCases[] = {
    {"WineFromPathByDefault", {kFolder, "", "", {}, {}, ""}, false, kPlain, {"wine", kGame}, Step::Wine, "", {}},
    {"WineFromTheEnvironment",
     {kFolder, "", "", {}, {}, ""},
     false,
     {"/home/p", "/opt/wine-ge/bin/wine"},
     {"/opt/wine-ge/bin/wine", kGame},
     Step::Wine,
     "",
     {}},
    {"SettingBeforeEnvironment",
     {kFolder, "wine-staging", "", {}, {}, ""},
     false,
     {"/home/p", "/opt/wine"},
     {"wine-staging", kGame},
     Step::Wine,
     "",
     {}},
    {"RelativeWineAndPrefix",
     {kFolder, "runtime/bin/wine", "prefix", {}, {"-opengl"}, ""},
     false,
     kPlain,
     {"/games/my wow/runtime/bin/wine", kGame, "-opengl"},
     Step::Wine,
     "",
     "/games/my wow/prefix"},
    {"HomePrefix",
     {kFolder, "", "~/.wine-wow", {}, {}, ""},
     false,
     kPlain,
     {"wine", kGame},
     Step::Wine,
     "",
     "/home/p/.wine-wow"},
    {"WrapperRunsFirst",
     {kFolder, "", "", {"gamemoderun", "mangohud", "--dlsym"}, {"-console", "two words"}, ""},
     false,
     kPlain,
     {"gamemoderun", "mangohud", "--dlsym", "wine", kGame, "-console", "two words"},
     Step::Wrapper,
     "wine",
     {}},
    {"WrapperCommandPathResolvedItsArgumentsNot",
     {kFolder, "", "", {"tools/run", "tools/x"}, {}, ""},
     false,
     kPlain,
     {"/games/my wow/tools/run", "tools/x", "wine", kGame},
     Step::Wrapper,
     "wine",
     {}},
    {"NativeGameNeedsNoWine",
     {kFolder, "wine-staging", "prefix", {}, {"-x"}, ""},
     true,
     kPlain,
     {kGame, "-x"},
     Step::Game,
     "",
     {}},
    {"NativeGameBehindTheWrapper",
     {kFolder, "", "", {"gamemoderun"}, {"-x"}, ""},
     true,
     kPlain,
     {"gamemoderun", kGame, "-x"},
     Step::Wrapper,
     "",
     {}},
};

class BuildGameCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(BuildGameCommandTest, PutsEachPartInItsPlace)
{
    const CommandCase& c = GetParam();
    const GameCommand command = BuildGameCommand(c.options, kGame, c.native, c.environment);
    EXPECT_EQ(command.arguments, c.arguments);
    EXPECT_EQ(command.firstStep, c.firstStep);
    EXPECT_EQ(command.wineBehindWrapper, c.wineBehindWrapper);
    EXPECT_EQ(command.winePrefix, c.winePrefix);
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildGameCommandTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WithVariable, ReplacesOrAddsOnlyTheExactName)
{
    const Words environment{"PATH=/bin", "WINEPREFIXES=x", "WINEPREFIX=/old"};
    EXPECT_EQ(WithVariable(environment, "WINEPREFIX", "/new"),
              (Words{"PATH=/bin", "WINEPREFIXES=x", "WINEPREFIX=/new"}));
    EXPECT_EQ(WithVariable({"PATH=/bin"}, "WINEPREFIX", "/a b"), (Words{"PATH=/bin", "WINEPREFIX=/a b"}));
}

}  // namespace
}  // namespace platform::linux_os
