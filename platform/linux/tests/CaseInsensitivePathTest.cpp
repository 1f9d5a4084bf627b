// Finding the files of a game folder copied from Windows, whose names differ
// from the launcher's spelling only in letter case.
#include "platform/linux/CaseInsensitivePath.h"

#include <gtest/gtest.h>

#include "platform/linux/tests/LinuxTestSupport.h"

namespace platform::linux_os {
namespace {

using testing::ScopedCurrentDirectory;
using testing::TempFolder;

// A game folder as it arrives from a Windows machine.
class GameFolderFromWindows : public ::testing::Test {
protected:
    // Both "Same" and "same" can sit side by side only on a case-sensitive file system. The
    // exact-match cases and the two-spellings test depend on that pair. The lone \xC4 byte would
    // be matched by the \xE4 case if non-ASCII bytes were folded.
    void SetUp() override
    {
        root.Write("game/WoW.exe", "MZ");
        root.Write("game/Launcher.INI", "[Options]\n");
        root.Write("game/data/enGB/RealmList.WTF", "set realmlist old\r\n");
        root.Write("game/Same", "upper");
        root.Write("game/same", "lower");
        root.Write("game/\xC4", "a-umlaut in Latin-1");
    }
    TempFolder root;
};

struct ResolveCase {
    const char* name;
    const char* asked;     // below the temporary folder
    const char* expected;  // below the temporary folder
};

// Matching folders and files take their on-disk spelling, but from the first component with no
// match on (enUS here) the rest keeps the asked spelling. "//" and "\" each count as one separator
// and come out as "/", and a trailing separator stays. ".." is kept as a component while the name
// after it is still resolved.
const ResolveCase kResolveCases[] = {
    {"ExistingPathUnchanged", "game/WoW.exe", "game/WoW.exe"},
    {"FileInOtherCase", "game/Wow.exe", "game/WoW.exe"},
    {"EveryComponentInOtherCase", "GAME/Data/ENgb/realmlist.wtf", "game/data/enGB/RealmList.WTF"},
    {"MissingFileKeepsItsName", "game/Data/enGB/new.wtf", "game/data/enGB/new.wtf"},
    {"RestKeptFromFirstMiss", "game/Data/enUS/Realmlist.wtf", "game/data/enUS/Realmlist.wtf"},
    {"DoubledSeparatorsAsOne", "game//Data//enGB/realmlist.wtf", "game/data/enGB/RealmList.WTF"},
    {"BackslashAsSeparator", "game\\/launcher.ini", "game/Launcher.INI"},
    {"BackslashesThroughout", "game\\Data\\enGB\\realmlist.wtf", "game/data/enGB/RealmList.WTF"},
    {"TrailingSeparatorKept", "game/DATA/", "game/data/"},
    {"ExactMatchPreferred", "game/Same", "game/Same"},
    {"ExactMatchPreferredInLowerCase", "game/same", "game/same"},
    {"DotDotTakenAsIs", "game/DATA/../wow.exe", "game/data/../WoW.exe"},
    {"OnlyAsciiLettersFolded", "game/\xE4", "game/\xE4"},
};

class ResolvesPaths : public GameFolderFromWindows, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(ResolvesPaths, AbsolutePath)
{
    // Joined to the temporary folder, both sides are absolute; the folder's own part exists as
    // spelled, so only the asked tail is resolved.
    EXPECT_EQ(ResolvePathIgnoringCase(root / GetParam().asked), root / GetParam().expected);
}

TEST_P(ResolvesPaths, RelativeToTheCurrentDirectory)
{
    // The current directory is the temporary folder for this scope only, and the result must stay
    // relative, with no prefix added.
    ScopedCurrentDirectory here(root.Path());
    EXPECT_EQ(ResolvePathIgnoringCase(GetParam().asked), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResolvesPaths, ::testing::ValuesIn(kResolveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameFolderFromWindows, AFolderWithTwoSpellingsGivesOneOfThem)
{
    // "SAME" matches neither spelling exactly, so either folded match is accepted; no order
    // between the two is fixed.
    const std::string found = ResolvePathIgnoringCase(root / "game/SAME");
    EXPECT_TRUE(found == root / "game/Same" || found == root / "game/same") << found;
}

TEST(SameNameIgnoringCase, FoldsOnlyAsciiLetters)
{
    // In the pairs "@"/"`" and \xE4/\xC4 the bytes differ only by 0x20, as an upper and a lower
    // ASCII letter do, so a fold that merely flips that bit would call them equal; differing
    // lengths fail in either order.
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Wow.exe", "WOW.EXE", true},
        {"realmlist.wtf", "RealmList.WTF", true},
        {"Data", "Dat", false},
        {"Dat", "Data", false},
        {"", "", true},
        {"\xE4", "\xC4", false},
        {"a_b", "A_B", true},
        {"@", "`", false},  // neighbours of the letters
    };
    for (const Case& c : cases) EXPECT_EQ(SameNameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace platform::linux_os
