// The file side of the Linux platform as the launcher uses it: entries and
// their attributes, the current directory and its listing, the settings file.
#include <dirent.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/tests/LinuxTestSupport.h"

namespace platform::linux_os {
namespace {

using testing::RunInChild;
using testing::ScopedCurrentDirectory;
using testing::TempFolder;

// One row of the parameterised test: an entry to create, its permission bits, and the attribute
// bits expected back.
struct AttributeCase {
    const char* name;
    bool folder;
    mode_t mode;
    std::uint32_t expected;
};

// Files get faArchive and folders faDirectory. A leading dot adds faHidden. The rows expect
// faReadOnly exactly when no write bit is set for anyone: 0200 and 0402 stay writable, while 0444,
// 0555 and 0000 do not.
const AttributeCase kAttributeCases[] = {
    {"Wow.exe", false, 0755, faArchive},
    {"Data", true, 0755, faDirectory},
    {".hidden", false, 0644, faArchive | faHidden},
    {".cache", true, 0755, faDirectory | faHidden},
    {"realmlist.wtf", false, 0444, faArchive | faReadOnly},
    {"enGB", true, 0555, faDirectory | faReadOnly},
    {"ownerWritable", false, 0200, faArchive},
    {"othersWritable", false, 0402, faArchive},
    {"nothing", false, 0000, faArchive | faReadOnly},
};

class EntryAttributes : public ::testing::TestWithParam<AttributeCase> {
protected:
    TempFolder root;
    LinuxPlatform os;
};

TEST_P(EntryAttributes, AsWindowsWouldReportThem)
{
    const AttributeCase& c = GetParam();
    // TempFolder applies the mode with chmod after creating the entry. Its destructor restores
    // owner access so that cleanup can remove everything.
    const std::string path = c.folder ? root.MakeFolder(c.name, c.mode) : root.Write(c.name, "x", c.mode);
    EXPECT_EQ(os.FindEntry(path), std::optional<std::uint32_t>(c.expected));
    EXPECT_EQ(os.AttributesOf(path), std::optional<std::uint32_t>(c.expected));

    // ListCurrentDirectory reads the process's working directory, so the test moves into root. The
    // scope restores the old directory when the test ends.
    ScopedCurrentDirectory here(root.Path());
    const auto listing = os.ListCurrentDirectory();
    const auto entry = std::find_if(listing.begin(), listing.end(), [&](auto& e) { return e.name == c.name; });
    ASSERT_NE(entry, listing.end());
    EXPECT_EQ(entry->attributes, c.expected);
}

// Test names may only hold letters, digits and underscores, so "Wow.exe" becomes "Wow_exe" and
// ".hidden" becomes "_hidden".
INSTANTIATE_TEST_SUITE_P(Cases, EntryAttributes, ::testing::ValuesIn(kAttributeCases), [](const auto& info) {
    std::string n = info.param.name;
    std::replace_if(
        n.begin(), n.end(), [](char ch) { return !std::isalnum(ch); }, '_');
    return n;
});

class GameFolder : public ::testing::Test {
protected:
    // The names are deliberately mixed case ("WoW.exe", "Launcher.INI"), so the tests must find
    // them through other spellings. "linked" is a relative link that resolves to game/data.
    void SetUp() override
    {
        root.Write("game/WoW.exe", "MZ");
        root.MakeFolder("game/data/enGB");
        root.Write("game/Launcher.INI", "[options]\r\nLauncherTitle = From the file\r\n");
        ::symlink("data", (root / "game/linked").c_str());
    }
    TempFolder root;
    LinuxPlatform os;
};

// Only the case differs from the real names: "Wow.exe" finds "WoW.exe", and "Data" finds "data". A
// missing entry or an empty path gives nullopt.
TEST_F(GameFolder, FindsEntriesWhateverTheirCase)
{
    EXPECT_EQ(os.FindEntry(root / "game/Wow.exe"), std::optional<std::uint32_t>(faArchive));
    EXPECT_EQ(os.AttributesOf(root / "game/Data"), std::optional<std::uint32_t>(faDirectory));
    EXPECT_EQ(os.FindEntry(root / "game/Missing.exe"), std::nullopt);
    EXPECT_EQ(os.AttributesOf(root / "game/Missing"), std::nullopt);
    EXPECT_EQ(os.FindEntry(""), std::nullopt);
}

TEST_F(GameFolder, FileSearchNeedsANameAttributeQueryDoesNot)
{
    // With a trailing separator there is no name left to search for, so FindEntry finds nothing.
    // AttributesOf still reports the folder.
    EXPECT_EQ(os.FindEntry(root / "game/Data/"), std::nullopt);
    EXPECT_EQ(os.AttributesOf(root / "game/Data/"), std::optional<std::uint32_t>(faDirectory));
}

TEST_F(GameFolder, LinksCountAsWhatTheyLeadTo)
{
    // The link reports its target's attributes. A link to nothing is still found, and it counts as
    // a plain file.
    EXPECT_EQ(os.AttributesOf(root / "game/linked"), std::optional<std::uint32_t>(faDirectory));
    ::symlink("nowhere", (root / "game/broken").c_str());
    EXPECT_EQ(os.FindEntry(root / "game/broken"), std::optional<std::uint32_t>(faArchive));
}

TEST_F(GameFolder, ChangesDirectoryWhateverTheCase)
{
    // ChangeDirectory alters the process's working directory, so this scope restores it for later
    // tests.
    ScopedCurrentDirectory restore(root.Path());
    ASSERT_TRUE(os.ChangeDirectory(root / "GAME/DATA"));
    EXPECT_EQ(os.CurrentDirectory(), std::filesystem::canonical(root / "game/data").string());
    // A failed change leaves the directory where it was, and a file is refused as a target.
    EXPECT_FALSE(os.ChangeDirectory(root / "game/missing"));
    EXPECT_EQ(os.CurrentDirectory(), std::filesystem::canonical(root / "game/data").string()) << "unchanged";
    EXPECT_FALSE(os.ChangeDirectory(root / "game/WoW.exe")) << "a file";
}

// The expected list sorts by upper-cased name: "AZ" precedes "A_B" because 'Z' (90) is below '_'
// (95). "ENGB" is a prefix of "ENGB2", so it comes first. "." and ".." head the list.
TEST_F(GameFolder, ListsTheCurrentDirectoryAsWindowsDoes)
{
    root.MakeFolder("game/data/enUS");
    root.MakeFolder("game/data/deDE");
    root.MakeFolder("game/data/ENGB2");
    root.MakeFolder("game/data/a_b");
    root.MakeFolder("game/data/aZ");
    root.Write("game/data/Readme.txt", "");
    ScopedCurrentDirectory here(root / "game/data");
    std::vector<std::string> names;
    for (const auto& entry : os.ListCurrentDirectory()) names.push_back(entry.name);
    // By name, letter case ignored, compared as upper case ('Z' before '_').
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "aZ", "a_b", "deDE", "enGB", "ENGB2", "enUS", "Readme.txt"}));
    // Everything but the text file is a folder, "." and ".." included.
    for (const auto& entry : os.ListCurrentDirectory()) {
        if (entry.name != "Readme.txt") {
            EXPECT_EQ(entry.attributes, faDirectory) << entry.name;
        }
    }
}

// tmpfs lists the newest entry first, ext4 by a hash of the name: the locale
// folder that the launcher takes (the last one listed) must not follow that.
TEST(LocaleFolderOrder, IsTheSameOnTmpfsWhateverTheCreationOrder)
{
    struct statfs fs {};
    // The test needs a filesystem whose own order depends on creation order, so it skips unless
    // /dev/shm is tmpfs.
    if (::statfs("/dev/shm", &fs) != 0 || fs.f_type != TMPFS_MAGIC) GTEST_SKIP() << "/dev/shm is no tmpfs";
    // Both creation orders must give the same last folder.
    for (const auto& order : {std::vector<std::string>{"enGB", "enUS"}, std::vector<std::string>{"enUS", "enGB"}}) {
        std::string folder = "/dev/shm/tolv-locale-XXXXXX";
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        for (const auto& name : order) ASSERT_EQ(::mkdir((folder + "/" + name).c_str(), 0755), 0);
        std::string last;
        {
            ScopedCurrentDirectory here(folder);
            LinuxPlatform os;
            for (const auto& entry : os.ListCurrentDirectory())
                if ((entry.attributes & faDirectory) && entry.name != "." && entry.name != "..") last = entry.name;
        }
        std::filesystem::remove_all(folder);
        // The launcher takes the last folder listed. After the case-insensitive sort, that is
        // "enUS" ("ENUS" follows "ENGB") whichever was made first.
        EXPECT_EQ(last, "enUS") << "created " << order[0] << " first";
    }
}

// A pipe in the place of the settings file or the game would make opening it
// wait for a writer, forever. The reads run in a child that an alarm ends.
TEST_F(GameFolder, PipesInPlaceOfFilesGiveDefaultsWithoutWaiting)
{
    // The regular files are removed so that pipes can take differently-cased names, which the
    // lookups can reach only by matching case-insensitively.
    std::filesystem::remove(root / "game/Launcher.INI");
    std::filesystem::remove(root / "game/WoW.exe");
    ASSERT_EQ(::mkfifo((root / "game/Launcher.ini").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((root / "game/Wow.exe").c_str(), 0755), 0);
    // If an open blocks, SIGALRM's default action kills the child, and RunInChild reports that as
    // an abnormal end. Any non-empty text returned also fails the test.
    TOLV_EXPECT_CHILD_OK(RunInChild([&]() -> std::string {
        ::alarm(10);
        LinuxPlatform os;
        if (os.ReadProfileString("Options", "LauncherTitle", "Tolvendrik", root / "game/Launcher.ini") != "Tolvendrik")
            return "the pipe gave a value";
        if (os.ReadVersionStrings(root / "game/Wow.exe")) return "the pipe gave a version";
        if (os.StartProcess(root / "game/Wow.exe", "", {}).started) return "the pipe was started";
        return "";
    }));
}

TEST_F(GameFolder, ReadsTheSettingsFileWhateverItsCase)
{
    // The file's section is "[options]" and its name is "Launcher.INI", so both lookups ignore
    // case. The spaces around '=' and the CRLF do not reach the value.
    EXPECT_EQ(os.ReadProfileString("Options", "LauncherTitle", "Tolvendrik", root / "game/Launcher.ini"),
              "From the file");
    // A missing settings file gives the default.
    EXPECT_EQ(os.ReadProfileString("Options", "LauncherTitle", "Tolvendrik", root / "game/Other.ini"), "Tolvendrik");
}

// Any Windows program with a version resource will do as the game; Wine
// ships plenty.
TEST_F(GameFolder, ReadsTheGameVersionWhateverTheFilesCase)
{
    const std::string windowsProgram = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/winver.exe";
    if (!std::filesystem::exists(windowsProgram)) GTEST_SKIP() << "no Windows program at " << windowsProgram;
    // The copy replaces the two-byte stub from SetUp with a real program under the mixed-case
    // name.
    std::filesystem::copy_file(windowsProgram, root / "game/WoW.exe",
                               std::filesystem::copy_options::overwrite_existing);

    // The path is asked with different case from the file on disk.
    const std::string asked = root / "game/Wow.exe";
    const auto reading = os.ReadVersionStrings(asked);
    ASSERT_TRUE(reading);
    ASSERT_GE(reading->translations.size(), 1u);
    const std::uint32_t translation = reading->translations[0];
    char code[9];
    // The low 16 bits are printed first, then the high 16 bits, as eight hex digits: 0x12345678
    // gives "56781234". The buffer holds those eight digits plus the terminator.
    std::snprintf(code, sizeof code, "%04X%04X", translation & 0xFFFF, translation >> 16);
    const std::string* version = reading->Find(code, "FileVersion");
    ASSERT_TRUE(version);
    EXPECT_GT(version->size(), 0u);
}

TEST(ProgramPath, IsTheRunningProgramsFullPath)
{
    LinuxPlatform os;
    const std::string path = os.ModuleFileName();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // The test binary's own name, taken from an absolute path.
    EXPECT_EQ(std::filesystem::path(path).filename(), "tolv_linux_platform_tests");
    // Only '/' separates folders: the backslash and the colon are ordinary name characters.
    EXPECT_TRUE(os.IsFolderSeparator('/'));
    EXPECT_FALSE(os.IsFolderSeparator('\\'));
    EXPECT_FALSE(os.IsFolderSeparator(':'));
}

TEST(SettingsFileStem, IsTheProgramsWholeName)
{
    LinuxPlatform os;
    // Linux programs carry no extension: nothing is cut, dots included.
    for (const char* program : {"Launcher", "MyLauncher", "tolv.launcher", "Launcher.exe", "L"})
        EXPECT_EQ(os.SettingsFileStem(program), program);
}

}  // namespace
}  // namespace platform::linux_os
