// The command that starts the game: what runs first, the argv entries in
// their order, the prefix, and how the paths of the settings are taken.
#include "platform/linux/GameCommand.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/linux/tests/LinuxTestSupport.h"

namespace platform::linux_os {
namespace {

using Words = std::vector<std::string>;
using Step = ProcessStart::Step;

// The cases fix the rules. A relative value is joined to the launcher folder with one slash,
// whether or not the folder ends in one. "." and ".." stay as written, and an absolute path is
// kept. "~" alone or followed by "/" becomes the home given as third argument, while "~player/x"
// is just a relative name. Spaces survive, and an empty value stays empty instead of turning into
// the folder.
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
    // A home with a trailing slash gives no double slash either: "/home/player/" and "~/p" join to
    // "/home/player/p".
    EXPECT_EQ(ResolveSettingPath("~/p", "/g/", "/home/player/"), "/home/player/p");
}

// A bare command name with no slash comes back untouched, left for a PATH lookup. One with a slash
// or a leading "~" is joined to the folder or home as a setting path is.
TEST(ResolveCommand, KeepsNamesForThePathLookup)
{
    EXPECT_EQ(ResolveCommand("wine-staging", "/games/wow/", "/home/p"), "wine-staging");
    EXPECT_EQ(ResolveCommand("bin/wine", "/games/wow/", "/home/p"), "/games/wow/bin/wine");
    EXPECT_EQ(ResolveCommand("~/bin/wine", "/games/wow/", "/home/p"), "/home/p/bin/wine");
    EXPECT_EQ(ResolveCommand("/usr/bin/wine", "/games/wow/", "/home/p"), "/usr/bin/wine");
}

// One call of BuildGameCommand and the four parts of its result. environment pairs the home folder
// with a Wine command from the environment, empty in kPlain. arguments is the whole argv in order.
// wineBehindWrapper names Wine when a wrapper runs in front of it and is empty otherwise.
// winePrefix is empty when no prefix is set.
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

// Both paths contain a space, so every case also checks that such a path reaches argv as one
// entry.
const std::string kGame = "/games/my wow/Wow.exe";
const std::string kFolder = "/games/my wow/";
const LaunchEnvironment kPlain{"/home/p", ""};

// The Wine command comes from the setting first, then the environment, then plain "wine". A
// wrapper's first word is resolved like a command, while its later words pass as written
// ("tools/x" stays relative). Game arguments follow the game path, with "two words" kept as one
// entry. For a native game the Wine and prefix settings are ignored: the first step is the game
// itself or the wrapper, with no Wine behind it and no prefix.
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

// Each case's name becomes its test name, so names must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BuildGameCommandTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the entry named exactly WINEPREFIX is replaced, in place and with the other entries kept in
// order; WINEPREFIXES is left alone. When no such entry exists, the variable is appended at the
// end, and a value with a space is stored as it is.
TEST(WithVariable, ReplacesOrAddsOnlyTheExactName)
{
    const Words environment{"PATH=/bin", "WINEPREFIXES=x", "WINEPREFIX=/old"};
    EXPECT_EQ(WithVariable(environment, "WINEPREFIX", "/new"),
              (Words{"PATH=/bin", "WINEPREFIXES=x", "WINEPREFIX=/new"}));
    EXPECT_EQ(WithVariable({"PATH=/bin"}, "WINEPREFIX", "/a b"), (Words{"PATH=/bin", "WINEPREFIX=/a b"}));
}

// Which Wine layouts run 64-bit programs only: stand-in trees of files and
// folders laid out as the distributions and Wine's own builds install them.
// Only a layout that says so for certain counts.
TEST(WineRunsOnly64Bit, OnlyLayoutsThatSaySoForCertain)
{
    // Every file is written as the same executable shell script, so only the names and places of
    // files and folders can decide the answer.
    struct Case {
        const char* name;
        std::vector<const char*> files;    // executables, relative to the tree
        std::vector<const char*> folders;  // library folders
        const char* wine;                  // the Wine command, relative to the tree
        bool only64;
    } cases[] = {
        {"Debian, wine64 without wine32", {"usr/bin/wine-stable", "usr/lib/wine/wine64"}, {}, "usr/bin/wine", true},
        {"Debian, wine32 too",
         {"usr/bin/wine-stable", "usr/lib/wine/wine64", "usr/lib/wine/wine"},
         {},
         "usr/bin/wine",
         false},
        {"Debian's 64-bit loader itself", {"usr/lib/wine/wine64"}, {}, "usr/lib/wine/wine64", true},
        {"Debian's 64-bit loader beside the 32-bit one",
         {"usr/lib/wine/wine64", "usr/lib/wine/wine"},
         {},
         "usr/lib/wine/wine64",
         false},
        {"a 64-bit-only Wine tree",
         {"opt/wine/bin/wine"},
         {"opt/wine/lib/wine/x86_64-windows"},
         "opt/wine/bin/wine",
         true},
        {"a 64-bit-only tree in lib64",
         {"opt/wine/bin/wine64"},
         {"opt/wine/lib64/wine/x86_64-windows"},
         "opt/wine/bin/wine64",
         true},
        {"a WoW64 tree",
         {"opt/wine/bin/wine"},
         {"opt/wine/lib/wine/x86_64-windows", "opt/wine/lib/wine/i386-windows"},
         "opt/wine/bin/wine",
         false},
        {"a multilib tree (lib and lib64)",
         {"opt/wine/bin/wine"},
         {"opt/wine/lib64/wine/x86_64-windows", "opt/wine/lib/wine/i386-windows"},
         "opt/wine/bin/wine",
         false},
        {"a 32-bit tree", {"opt/wine/bin/wine"}, {"opt/wine/lib/wine/i386-windows"}, "opt/wine/bin/wine", false},
        {"a script of unknown layout", {"tools/wine"}, {}, "tools/wine", false},
        {"no such file", {}, {}, "usr/bin/wine", false},
    };
    for (const auto& c : cases) {
        testing::TempFolder root;
        for (const char* file : c.files) root.Write(file, "#!/bin/sh\n", 0755);
        for (const char* folder : c.folders) root.MakeFolder(folder);
        // Debian's /usr/bin/wine is a link (through the alternatives) to wine-stable.
        if (std::string(c.files.empty() ? "" : c.files[0]) == "usr/bin/wine-stable")
            std::filesystem::create_symlink("wine-stable", root / "usr/bin/wine");
        // A 64-bit loader with no 32-bit loader beside it counts as 64-bit only, and so does a lib
        // or lib64 tree with x86_64-windows and no i386-windows. Any i386-windows folder, an
        // unknown layout or a missing file gives false.
        EXPECT_EQ(WineRunsOnly64Bit(root / c.wine), c.only64) << c.name;
    }
}

}  // namespace
}  // namespace platform::linux_os
