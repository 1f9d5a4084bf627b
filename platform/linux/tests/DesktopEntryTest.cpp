// The desktop entry and its icons: the id, the text, the files, writing them
// all or nothing, taking exactly them out again, never touching what the
// launcher did not write, and following the launcher when its folder moves.
#include "platform/linux/DesktopEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "platform/linux/PngFile.h"
#include "platform/linux/tests/LinuxTestSupport.h"

namespace platform::linux_os {
namespace {

using testing::ReadFile;
using testing::TempFolder;

// Every one of the size × size pixels holds `colour`; size is widened to size_t before the
// multiply.
IconImage Square(int size, std::uint32_t colour)
{
    return {size, size, std::vector<std::uint32_t>(std::size_t(size) * size, colour)};
}

// The id is what DesktopApplicationId gives for this brand and "/games/wow". Two 48s are given,
// and only the first image of a size is written. The sizes therefore come out as 48, 32, 16, in
// order of first appearance.
DesktopEntry Entry()
{
    return {"tolvendrik-launcher-f67251e1",
            "Tolvendrik",
            "/games/wow/Launcher",
            "/games/wow",
            {Square(48, 0xFF102030), Square(32, 0x80FFFFFF), Square(48, 0), Square(16, 0)}};
}

// Paths relative to `folder`, sorted, folders ending in "/", so a folder left empty still shows
// and one taken away does not.
std::vector<std::string> FilesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        files.push_back(std::filesystem::relative(e.path(), folder).string() + (e.is_directory() ? "/" : ""));
    std::sort(files.begin(), files.end());
    return files;
}

// The whole content of a folder tree, to see that a refusal changed nothing.
std::map<std::string, std::string> ContentUnder(const std::string& folder)
{
    // Keys are full paths; anything not a regular file maps to "/", and a file that cannot be read
    // to "?".
    std::map<std::string, std::string> content;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        content[e.path().string()] = e.is_regular_file() ? ReadFile(e.path()).value_or("?") : "/";
    return content;
}

// A launcher in a game folder of the temporary folder, so that whether its
// program exists is up to the test.
DesktopEntry EntryIn(const TempFolder& root, const std::string& game, const std::string& brand = "tolvendrik-launcher")
{
    // The id comes from `brand` and the new folder, so each folder and each brand gets its own.
    // The program is a shell script with mode 0755, so the launcher exists until a test removes
    // it.
    DesktopEntry entry = Entry();
    entry.folder = root / game;
    entry.program = entry.folder + "/Launcher";
    entry.applicationId = DesktopApplicationId(brand, entry.folder);
    root.Write(game + "/Launcher", "#!/bin/sh\n", 0755);
    return entry;
}

TEST(DesktopApplicationId, IsTheBrandsIdAndAHashOfTheFolder)
{
    // The suffix depends on the folder alone: the same folder under another brand keeps f67251e1,
    // while "/games/wow2" changes all of it.
    EXPECT_EQ(DesktopApplicationId("tolvendrik-launcher", "/games/wow"), "tolvendrik-launcher-f67251e1");
    EXPECT_EQ(DesktopApplicationId("tolvendrik-launcher", ""), "tolvendrik-launcher-811c9dc5") << "FNV-1a's start";
    EXPECT_EQ(DesktopApplicationId("tolvendrik-launcher", "/games/wow2"), "tolvendrik-launcher-c8f6cf29");
    EXPECT_EQ(DesktopApplicationId("eversong-vale-launcher", "/games/wow"), "eversong-vale-launcher-f67251e1");
}

TEST(DesktopEntryText, StartsTheLauncherInItsFolderWithItsIconAndMarksItAsTheLaunchers)
{
    // Exec quotes the program, while TryExec and Path do not; Icon and StartupWMClass are both the
    // id. X-Tolvendrik-Launcher names the program that wrote the entry, and
    // X-Tolvendrik-Icon-Sizes lists its sizes, each followed by ";".
    EXPECT_EQ(DesktopEntryText(Entry()),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Tolvendrik\nComment=Starts World of Warcraft\n"
              "Exec=\"/games/wow/Launcher\"\nTryExec=/games/wow/Launcher\nPath=/games/wow\n"
              "Icon=tolvendrik-launcher-f67251e1\nStartupWMClass=tolvendrik-launcher-f67251e1\nTerminal=false\n"
              "Categories=Game;\nX-Tolvendrik-Launcher=/games/wow/Launcher\nX-Tolvendrik-Icon-Sizes=48;32;16;\n");
}

// Quoting for Exec first, then the escapes of every string value. A "%" in
// the program's path puts it behind env: GLib looks for the Exec's program
// with the "%" still doubled.
TEST(DesktopEntryText, EscapesWhatTheFormatReserves)
{
    // "$" first gets a backslash for the Exec quotes, then that backslash is doubled as a string
    // escape, giving two before "$". A backslash in the path becomes two, then four. TryExec gets
    // only the string escape, so one backslash becomes two and $, ` and " stay as they are.
    struct Case {
        const char* program;
        const char* exec;
        const char* tryExec;
    } cases[] = {
        {"/games/World of Warcraft/Launcher", "Exec=\"/games/World of Warcraft/Launcher\"",
         "TryExec=/games/World of Warcraft/Launcher"},
        {"/games/100%/Launcher", "Exec=env \"/games/100%%/Launcher\"", "TryExec=/games/100%/Launcher"},
        {"/games/$HOME/`x`/\"q\"", "Exec=\"/games/\\\\$HOME/\\\\`x\\\\`/\\\\\"q\\\\\"\"",
         "TryExec=/games/$HOME/`x`/\"q\""},
        {"/games/back\\slash", "Exec=\"/games/back\\\\\\\\slash\"", "TryExec=/games/back\\\\slash"},
    };
    for (const auto& c : cases) {
        DesktopEntry entry = Entry();
        entry.program = c.program;
        const std::string text = DesktopEntryText(entry);
        EXPECT_NE(text.find(std::string("\n") + c.exec + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("\n") + c.tryExec + "\n"), std::string::npos) << text;
    }
    DesktopEntry entry = Entry();
    // A leading space becomes \s, a tab \t, a newline \n and a backslash \\; the Path line, like
    // TryExec, only doubles the backslash.
    entry.name = " Two\tlines\nhere\\";
    entry.folder = "/games/a\\b";
    const std::string text = DesktopEntryText(entry);
    EXPECT_NE(text.find("Name=\\sTwo\\tlines\\nhere\\\\\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Path=/games/a\\\\b\n"), std::string::npos) << text;
    entry.name = "T\xFCrk";  // the old Windows code page of the title label
    // The single non-ASCII byte is re-encoded as its two-byte UTF-8 form, unlike a program path
    // that is not UTF-8, which the install refuses.
    EXPECT_NE(DesktopEntryText(entry).find("Name=T\xC3\xBCrk\n"), std::string::npos);
}

TEST(DesktopEntry, InstallWritesTheEntryAndOneIconPerSizeRemoveTakesExactlyThemOut)
{
    TempFolder data;
    data.Write("applications/other.desktop", "[Desktop Entry]\n");
    const DesktopEntry entry = Entry();
    // The .desktop file comes first, then one icon per distinct size in the order the icons list
    // them; the other entry already in applications is none of them.
    EXPECT_EQ(DesktopEntryFiles(entry, data.Path()),
              (std::vector<std::string>{data / "applications/tolvendrik-launcher-f67251e1.desktop",
                                        data / "icons/hicolor/48x48/apps/tolvendrik-launcher-f67251e1.png",
                                        data / "icons/hicolor/32x32/apps/tolvendrik-launcher-f67251e1.png",
                                        data / "icons/hicolor/16x16/apps/tolvendrik-launcher-f67251e1.png"}));

    ASSERT_EQ(InstallDesktopEntry(entry, data.Path()), "");
    EXPECT_EQ(ReadFile(data / "applications/tolvendrik-launcher-f67251e1.desktop"), DesktopEntryText(entry));
    EXPECT_EQ(ReadFile(data / "icons/hicolor/48x48/apps/tolvendrik-launcher-f67251e1.png"), EncodePng(entry.icons[0]))
        << "the first image of a size";
    EXPECT_EQ(ReadFile(data / "icons/hicolor/16x16/apps/tolvendrik-launcher-f67251e1.png"), EncodePng(entry.icons[3]));
    DesktopEntry changed = entry;
    changed.name = "Tolvendrik Reborn";
    changed.icons = {Square(48, 0xFF405060), Square(24, 0xFF000000)};
    // The second install has sizes 48 and 24. The 48 icon is rewritten and a 24 one added, while
    // the 32 and 16 ones are removed with their folders.
    ASSERT_EQ(InstallDesktopEntry(changed, data.Path()), "") << "a second install writes over what the first wrote";
    EXPECT_EQ(FilesUnder(data / "icons/hicolor"),
              (std::vector<std::string>{"24x24/", "24x24/apps/", "24x24/apps/tolvendrik-launcher-f67251e1.png",
                                        "48x48/", "48x48/apps/", "48x48/apps/tolvendrik-launcher-f67251e1.png"}))
        << "the sizes the second has not are gone";

    // The title changed once more since: the name of the files did not.
    int removed = -1;
    // `entry` still lists 48, 32 and 16, yet 3 files go: the .desktop and the 24 and 48 icons the
    // second install wrote. What is removed follows the installed files, not the icons passed in.
    ASSERT_EQ(RemoveDesktopEntry(entry, data.Path(), removed), "");
    EXPECT_EQ(removed, 3);
    EXPECT_EQ(FilesUnder(data.Path()), (std::vector<std::string>{"applications/", "applications/other.desktop"}))
        << "the folders it emptied go, what was there before stays";
    // A second removal finds nothing, which is no error.
    ASSERT_EQ(RemoveDesktopEntry(entry, data.Path(), removed), "");
    EXPECT_EQ(removed, 0) << "nothing left to remove";
}

// Files of the same names that the launcher did not write: an install
// refuses and changes nothing, a removal leaves them.
TEST(DesktopEntry, NeverReplacesOrRemovesFilesItDidNotWrite)
{
    const DesktopEntry entry = Entry();
    const std::string id = entry.applicationId;
    // The mark counts only inside the [Desktop Entry] group, and a folder at the entry's path is
    // refused like a foreign file. For a foreign icon the install refuses, but removal reports no
    // failure, having no entry of the launcher's to take out. In every case nothing is removed.
    struct Case {
        const char* what;
        std::string file;
        std::string content;
        bool removalRefused;
    } cases[] = {
        {"an entry without the launcher's mark", "applications/" + id + ".desktop",
         "[Desktop Entry]\nType=Application\nName=Minecraft\nExec=minecraft\n", true},
        {"an entry that only mentions the mark in another group", "applications/" + id + ".desktop",
         "[Desktop Entry]\nName=Other\n[Desktop Action x]\nX-Tolvendrik-Launcher=/games/wow/Launcher\n", true},
        {"a folder in the entry's place", "applications/" + id + ".desktop/x", "", true},
        {"another icon of the same name", "icons/hicolor/32x32/apps/" + id + ".png", "not ours", false},
    };
    for (const Case& c : cases) {
        TempFolder data;
        // In the third case the file is written below the .desktop name, which makes that name a
        // folder.
        data.Write(c.file, c.content);
        const auto before = ContentUnder(data.Path());
        const std::string failure = InstallDesktopEntry(entry, data.Path());
        EXPECT_NE(failure.find("was not written by this launcher; it is left as it is"), std::string::npos)
            << c.what << ": " << failure;
        EXPECT_EQ(ContentUnder(data.Path()), before) << c.what;
        int removed = -1;
        const std::string removal = RemoveDesktopEntry(entry, data.Path(), removed);
        EXPECT_EQ(removal.empty(), !c.removalRefused) << c.what << ": " << removal;
        EXPECT_EQ(removed, 0) << c.what;
        EXPECT_EQ(ContentUnder(data.Path()), before) << c.what;
    }
}

TEST(DesktopEntry, AnIconWithTheSameBytesIsNoObstacle)
{
    TempFolder data;
    const DesktopEntry entry = Entry();
    // The icon in the way holds exactly the bytes the install would write for 32x32, so it is
    // taken as the launcher's own.
    data.Write("icons/hicolor/32x32/apps/" + entry.applicationId + ".png", EncodePng(entry.icons[1]));
    EXPECT_EQ(InstallDesktopEntry(entry, data.Path()), "");
}

// Two brands in one folder, and two copies of one brand: four ids, four
// entries side by side, and each removal takes only its own.
TEST(DesktopEntry, BrandsAndCopiesNeverShareAnEntry)
{
    TempFolder root;
    TempFolder data;
    // Two brands times two folders; the two in "wow" share the folder's hash and differ only in
    // the brand part of the id.
    const std::vector<DesktopEntry> entries{EntryIn(root, "wow"), EntryIn(root, "wow", "eversong-vale-launcher"),
                                            EntryIn(root, "wow copy"),
                                            EntryIn(root, "wow copy", "eversong-vale-launcher")};
    std::set<std::string> ids;
    for (const DesktopEntry& entry : entries) {
        ids.insert(entry.applicationId);
        ASSERT_EQ(InstallDesktopEntry(entry, data.Path()), "") << entry.applicationId;
    }
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(FilesUnder(data / "applications").size(), 4u);
    int removed = 0;
    // 4 is the .desktop plus the 48, 32 and 16 icons of that one id; the other three entries stay.
    ASSERT_EQ(RemoveDesktopEntry(entries[1], data.Path(), removed), "");
    EXPECT_EQ(removed, 4);
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(std::filesystem::exists(data / ("applications/" + entries[i].applicationId + ".desktop")), i != 1)
            << entries[i].applicationId;
}

// An entry of this id from another launcher of the same folder (another
// program name): left alone while that launcher exists, taken over once it
// is gone.
TEST(DesktopEntry, AnotherLaunchersEntryIsLeftWhileThatLauncherExists)
{
    TempFolder root;
    TempFolder data;
    // Same folder, so the same id as `entry`, but it records Launcher2 as its program, which is
    // made to exist.
    DesktopEntry other = EntryIn(root, "wow");
    other.program = root / "wow/Launcher2";
    root.Write("wow/Launcher2", "#!/bin/sh\n", 0755);
    ASSERT_EQ(InstallDesktopEntry(other, data.Path()), "");
    const DesktopEntry entry = EntryIn(root, "wow");
    // While Launcher2 exists, both install and removal refuse; once it is deleted, the install
    // writes over that entry.
    EXPECT_NE(InstallDesktopEntry(entry, data.Path()).find("belongs to the launcher " + other.program),
              std::string::npos);
    int removed = 0;
    EXPECT_NE(RemoveDesktopEntry(entry, data.Path(), removed), "");
    std::filesystem::remove(other.program);
    EXPECT_EQ(InstallDesktopEntry(entry, data.Path()), "");
}

// A failure on the way, here at the last file, leaves nothing behind: no
// icon, no temporary file, no folder it made. The error is the system's.
TEST(DesktopEntry, AFailedInstallLeavesNothingBehind)
{
    struct Case {
        const char* what;
        const char* blocker;
        const char* message;
    } cases[] = {
        {"a file where the applications folder belongs", "applications", "cannot make a folder in"},
        {"a file where the icon theme belongs", "icons/hicolor", "cannot make a folder in"},
    };
    for (const Case& c : cases) {
        TempFolder data;
        // A plain file stands where a folder must be made; the error ends with the system's text
        // for ENOTDIR, and the tree is the same as before.
        data.Write(c.blocker, "a file where a folder belongs");
        const auto before = ContentUnder(data.Path());
        const std::string failure = InstallDesktopEntry(Entry(), data.Path());
        EXPECT_EQ(failure, std::string(c.message) + " " + (data / c.blocker) + ": Not a directory") << c.what;
        EXPECT_EQ(ContentUnder(data.Path()), before) << c.what;
    }
}

TEST(DesktopEntry, AProgramPathThatIsNotUtf8IsRefused)
{
    TempFolder data;
    DesktopEntry entry = Entry();
    // \xE9 alone is not valid UTF-8; the message shows it escaped as \xE9, and not even a folder
    // is made.
    entry.folder = "/games/caf\xE9";
    entry.program = entry.folder + "/Launcher";
    EXPECT_EQ(InstallDesktopEntry(entry, data.Path()),
              "the launcher's path /games/caf\\xE9/Launcher is not UTF-8, and desktop entries hold only UTF-8; "
              "rename the folder (or the program) to add it to the menu");
    EXPECT_TRUE(FilesUnder(data.Path()).empty());
}

// The folder moved: the entry the launcher wrote at the old place follows it
// on the next start, icons and all; what is not its own stays.
TEST(FollowMovedDesktopEntry, PointsTheEntryOfAGoneLauncherAtTheNewPlace)
{
    TempFolder root;
    TempFolder data;
    // The old entry is installed as "My Realm"; the moved entry keeps that name instead of the one
    // the new start passes.
    DesktopEntry before = EntryIn(root, "old place");
    before.name = "My Realm";
    ASSERT_EQ(InstallDesktopEntry(before, data.Path()), "");
    const std::string oldEntry = data / ("applications/" + before.applicationId + ".desktop");
    // A line the user added stays.
    std::string text = ReadFile(oldEntry).value();
    std::ofstream(oldEntry, std::ios::app) << "Keywords=wow;\n";
    // After the rename the old program is gone; the "%" in the new name makes the moved entry's
    // Exec go through env.
    std::filesystem::rename(root / "old place", root / "new %place");
    DesktopEntry after = EntryIn(root, "new %place");

    std::string movedFrom;
    // movedFrom gets the path of the old .desktop file that was followed, and the Keywords line
    // the user appended is carried over at the end.
    ASSERT_EQ(FollowMovedDesktopEntry(after, "tolvendrik-launcher", data.Path(), movedFrom), "");
    EXPECT_EQ(movedFrom, oldEntry);
    DesktopEntry expected = after;
    expected.name = "My Realm";
    expected.icons = before.icons;
    EXPECT_EQ(ReadFile(data / ("applications/" + after.applicationId + ".desktop")),
              DesktopEntryText(expected) + "Keywords=wow;\n");
    // The expected tree is the new id's files plus each folder on their way.
    std::vector<std::string> files;
    for (const std::string& file : DesktopEntryFiles(after, data.Path()))
        files.push_back(std::filesystem::relative(file, data.Path()).string());
    files.push_back("applications/");
    for (const char* folder :
         {"icons/", "icons/hicolor/", "icons/hicolor/16x16/", "icons/hicolor/16x16/apps/", "icons/hicolor/32x32/",
          "icons/hicolor/32x32/apps/", "icons/hicolor/48x48/", "icons/hicolor/48x48/apps/"})
        files.push_back(folder);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(FilesUnder(data.Path()), files) << "the old names are gone";
    EXPECT_EQ(ReadFile(data / ("icons/hicolor/48x48/apps/" + after.applicationId + ".png")),
              EncodePng(before.icons[0]));

    ASSERT_EQ(FollowMovedDesktopEntry(after, "tolvendrik-launcher", data.Path(), movedFrom), "");
    EXPECT_EQ(movedFrom, "") << "nothing more to do at the start after";
}

TEST(FollowMovedDesktopEntry, LeavesEveryEntryThatIsNotClearlyThisLaunchersOld)
{
    // Each case breaks one condition of the move followed in the test above: a launcher that still
    // exists, another brand, no mark, another program name, two candidates, or an entry of its
    // own.
    struct Case {
        const char* what;
        std::function<void(const TempFolder& root, const TempFolder& data, DesktopEntry& now)> setUp;
    } cases[] = {
        {"the old launcher still exists",
         [](const TempFolder& root, const TempFolder& data, DesktopEntry&) {
             // These lambdas return void, which the fatal ASSERT_EQ needs.
             ASSERT_EQ(InstallDesktopEntry(EntryIn(root, "old"), data.Path()), "");
         }},
        {"another brand's entry",
         [](const TempFolder& root, const TempFolder& data, DesktopEntry&) {
             const DesktopEntry old = EntryIn(root, "old", "eversong-vale-launcher");
             ASSERT_EQ(InstallDesktopEntry(old, data.Path()), "");
             std::filesystem::remove_all(root / "old");
         }},
        {"an entry without the mark",
         [](const TempFolder& root, const TempFolder& data, DesktopEntry&) {
             const DesktopEntry old = EntryIn(root, "old");
             data.Write("applications/" + old.applicationId + ".desktop", "[Desktop Entry]\nExec=x\n");
             std::filesystem::remove_all(root / "old");
         }},
        {"another program name",
         [](const TempFolder& root, const TempFolder& data, DesktopEntry&) {
             DesktopEntry old = EntryIn(root, "old");
             // The script written is old/Launcher, but the entry records old/Other, whose name
             // differs from the new Launcher.
             old.program = root / "old/Other";
             ASSERT_EQ(InstallDesktopEntry(old, data.Path()), "");
             std::filesystem::remove_all(root / "old");
         }},
        {"two gone launchers of the brand",
         [](const TempFolder& root, const TempFolder& data, DesktopEntry&) {
             ASSERT_EQ(InstallDesktopEntry(EntryIn(root, "old"), data.Path()), "");
             ASSERT_EQ(InstallDesktopEntry(EntryIn(root, "older"), data.Path()), "");
             std::filesystem::remove_all(root / "old");
             std::filesystem::remove_all(root / "older");
         }},
        {"the launcher has an entry of its own already",
         [](const TempFolder& root, const TempFolder& data, DesktopEntry& now) {
             ASSERT_EQ(InstallDesktopEntry(EntryIn(root, "old"), data.Path()), "");
             std::filesystem::remove_all(root / "old");
             ASSERT_EQ(InstallDesktopEntry(now, data.Path()), "");
         }},
    };
    for (const Case& c : cases) {
        TempFolder root;
        TempFolder data;
        DesktopEntry now = EntryIn(root, "new");
        c.setUp(root, data, now);
        const auto before = ContentUnder(data.Path());
        std::string movedFrom;
        EXPECT_EQ(FollowMovedDesktopEntry(now, "tolvendrik-launcher", data.Path(), movedFrom), "") << c.what;
        EXPECT_EQ(movedFrom, "") << c.what;
        EXPECT_EQ(ContentUnder(data.Path()), before) << c.what;
    }
}

TEST(UserDataFolder, IsXdgDataHomeWhenAbsoluteElseTheDefault)
{
    // Each ScopedEnvironment sets its variable for its scope, and nullopt unsets it. XDG_DATA_HOME
    // counts only when absolute; otherwise HOME plus /.local/share is used.
    testing::ScopedEnvironment home("HOME", "/home/player");
    {
        testing::ScopedEnvironment data("XDG_DATA_HOME", "/data");
        EXPECT_EQ(UserDataFolder(), "/data");
    }
    {
        testing::ScopedEnvironment data("XDG_DATA_HOME", "relative/data");
        EXPECT_EQ(UserDataFolder(), "/home/player/.local/share");
    }
    testing::ScopedEnvironment data("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(UserDataFolder(), "/home/player/.local/share");
}

// The PNG's structure, checked byte by byte where it is fixed; gdk-pixbuf
// reads it in the end-to-end test.
TEST(EncodePng, WritesSignatureHeaderAndStoredRows)
{
    // Two pixels in one row. The row check below traces 0xFF112233 to stored bytes 11 22 33 FF, so
    // the top byte of each pixel word, the alpha, is stored last.
    const IconImage image{2, 1, {0xFF112233, 0x00445566}};
    const std::string png = EncodePng(image);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Offsets follow the PNG layout: 8 signature bytes, then the IHDR chunk's length and type,
    // then its 13 data bytes from offset 16.
    EXPECT_EQ(png.substr(8, 8), std::string("\0\0\0\x0dIHDR", 8));
    EXPECT_EQ(png.substr(16, 13), std::string("\0\0\0\x02\0\0\0\x01\x08\x06\0\0\0", 13));
    // The rows as stored: filter byte, then R G B A per pixel.
    EXPECT_NE(png.find(std::string("\0\x11\x22\x33\xFF\x44\x55\x66\x00", 9)), std::string::npos);
    // The file ends with the empty IEND chunk and its CRC.
    EXPECT_EQ(png.substr(png.size() - 12), std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
}

}  // namespace
}  // namespace platform::linux_os
