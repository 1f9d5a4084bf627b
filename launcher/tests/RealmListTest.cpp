/*
 * Exercises the realmlist writer on the fixture's in-memory game folder. LocateRealmList picks the
 * file's path and portal from the folders under Data, and WriteRealmList writes the bytes
 * RealmListBytes builds for a host and that portal. Failures come back as forms::EInOutError,
 * which carries an I/O code, a message and the path. The cases cover the line format, stripping of
 * line breaks from values, choosing the locale folder, replacing an existing file, and how
 * protected files and folders are reported.
 */
#include "launcher/RealmList.h"

#include "forms/SysUtils.h"
#include "LauncherTestFixture.h"

namespace launcher {
namespace {

using platform::faDirectory;
using platform::faHidden;
using platform::faReadOnly;
using platform::faSystem;
using testing::kFolder;

class RealmListTest : public testing::LauncherTest {
protected:
    const std::string data = kFolder + "Data";

    // Runs the locate step and then the write step, as the launcher does, and returns the target
    // so a test can check the path and portal that were chosen.
    RealmListTarget WriteFor(const std::string& host)
    {
        RealmListTarget target = LocateRealmList(kFolder, data);
        WriteRealmList(target, host);
        return target;
    }
};

TEST_F(RealmListTest, TheFileHoldsFourSetLinesEndingInCarriageReturnLineFeed)
{
    EXPECT_EQ(RealmListBytes("logon.example.org", "us"),
              "set realmlist logon.example.org\r\n"
              "set patchlist logon.example.org\r\n"
              "set realmlistbn \"\"\r\n"
              "set portal us\r\n");
    // Empty values still produce all four lines, each with its trailing space, and the realmlistbn
    // line always holds a quoted empty string.
    EXPECT_EQ(RealmListBytes("", ""), "set realmlist \r\nset patchlist \r\nset realmlistbn \"\"\r\nset portal \r\n");
}

TEST_F(RealmListTest, AValueNeverBringsALineEndOrANulIntoTheFile)
{
    const std::string expected =
        "set realmlist evil.example\r\nset patchlist evil.example\r\n"
        "set realmlistbn \"\"\r\nset portal eu\r\n";
    // The fourth host is built with an explicit length of 20 so the NUL stays inside the string.
    // In every case the host is cut at its first CR, LF or NUL, which leaves "evil.example" and
    // only the four expected lines.
    for (const std::string& host : {std::string("evil.example\rset portal xx"), std::string("evil.example\nset x y"),
                                    std::string("evil.example\r\n"), std::string("evil.example\0set x y", 20)})
        EXPECT_EQ(RealmListBytes(host, "eu"), expected) << host.size();
    // A value that starts with CR keeps nothing, and "eu\n" loses its newline, so the portal line
    // still reads "eu".
    EXPECT_EQ(RealmListBytes("\rlater", "eu\n"),
              "set realmlist \r\nset patchlist \r\nset realmlistbn \"\"\r\nset portal eu\r\n");
}

// From the cases: enGB gives portal eu, and enUS in any letter case gives us while the path keeps
// the folder's own case. Other locales get an empty portal. When there is no visible folder, the
// file goes in the game folder itself. Hidden or system folders are skipped, and when several
// qualify the last one listed decides.
TEST_F(RealmListTest, TheLocaleFolderDecidesPathAndPortal)
{
    struct Folder {
        const char* name;
        std::uint32_t attributes;
    };
    struct Case {
        const char* what;
        std::vector<Folder> entries;
        std::string expectedPath;
        const char* portal;
    } cases[] = {
        {"enGB", {{"enGB", faDirectory}}, data + "/enGB/realmlist.wtf", "eu"},
        {"enUS", {{"enUS", faDirectory}}, data + "/enUS/realmlist.wtf", "us"},
        {"ENUS keeps its case", {{"ENUS", faDirectory}}, data + "/ENUS/realmlist.wtf", "us"},
        {"deDE has no portal", {{"deDE", faDirectory}}, data + "/deDE/realmlist.wtf", ""},
        {"only files", {{"common.MPQ", 0}, {"patch.MPQ", 0}}, kFolder + "/realmlist.wtf", ""},
        {"only hidden or system folders",
         {{".git", faDirectory | faHidden}, {"enGB", faDirectory | faSystem}},
         kFolder + "/realmlist.wtf",
         ""},
        {"the last folder listed wins",
         {{"enUS", faDirectory}, {"file.txt", 0}, {"enGB", faDirectory}},
         data + "/enGB/realmlist.wtf",
         "eu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing Data and adding it again gives each case an empty folder, so entries from an
        // earlier case cannot win.
        os.Remove(data);
        os.AddFolder(data);
        for (const auto& f : c.entries) {
            // The directory bit only chooses between a folder and a file; the remaining bits, such
            // as hidden or system, are passed to the entry as its attributes.
            if (f.attributes & faDirectory)
                os.AddFolder(data + "\\" + f.name, f.attributes & ~faDirectory);
            else
                os.AddFile(data + "\\" + f.name, "x", f.attributes);
        }
        RealmListTarget target = WriteFor("logon.example.org");
        EXPECT_EQ(target.path, c.expectedPath);
        EXPECT_EQ(target.portal, c.portal);
        EXPECT_EQ(os.FileContent(c.expectedPath), RealmListBytes("logon.example.org", c.portal));
        // Writing must leave the current directory at the game folder. Both sides go through
        // FakePlatform::Key, so the comparison uses the fake platform's form of a path rather than
        // the raw strings.
        EXPECT_EQ(platform::testing::FakePlatform::Key(os.CurrentDirectory()),
                  platform::testing::FakePlatform::Key(kFolder));
    }
}

// The old file holds more than 500 bytes, so a write that overwrote in place would leave old bytes
// after the new four lines; the whole file must equal the new bytes.
TEST_F(RealmListTest, AnExistingLongerFileIsReplacedWhole)
{
    os.AddFolder(data + "\\enGB");
    os.AddFile(data + "\\enGB\\realmlist.wtf", std::string(500, 'x') + "\r\nset realmlist old.example\r\n");
    WriteFor("new.example");
    EXPECT_EQ(os.FileContent(data + "\\enGB\\realmlist.wtf"), RealmListBytes("new.example", "eu"));
    WriteFor("new.example");
    EXPECT_EQ(os.FileContent(data + "\\enGB\\realmlist.wtf"), RealmListBytes("new.example", "eu"))
        << "a second run writes the identical bytes";
}

// Read-only, hidden and system files are each refused with code 5 before anything is written. The
// message and Path() name the file with forward slashes, and the old content stays.
TEST_F(RealmListTest, AProtectedFileIsLeftAsItWasAndTheErrorNamesTheCause)
{
    for (std::uint32_t protection : {faReadOnly, faHidden, faSystem}) {
        SCOPED_TRACE(protection);
        os.AddFolder(data + "\\enGB");
        os.AddFile(data + "\\enGB\\realmlist.wtf", "old", protection);
        try {
            WriteFor("new.example");
            ADD_FAILURE() << "no error";
        } catch (const forms::EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), 5);
            EXPECT_EQ(e.what(), "File access denied: " + data + "/enGB/realmlist.wtf") << "names the file";
            EXPECT_EQ(e.Path(), data + "/enGB/realmlist.wtf");
        }
        EXPECT_EQ(os.FileContent(data + "\\enGB\\realmlist.wtf"), "old");
    }
}

// Codes with a known text carry that text; any other code, such as 28 or 1392, reads "I/O error"
// followed by its number.
TEST_F(RealmListTest, WriteFailuresCarryTheirMessages)
{
    struct Case {
        int code;
        const char* message;
    } cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {28, "I/O error 28"},
        {1392, "I/O error 1392"},
    };
    // enGB is created once, so every case writes the same file. FailNextWrite makes only the
    // following write fail, so each case sees just its own code.
    os.AddFolder(data + "\\enGB");
    for (const auto& c : cases) {
        os.FailNextWrite(c.code);
        try {
            WriteFor("x");
            ADD_FAILURE() << c.code;
        } catch (const forms::EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code);
            EXPECT_EQ(e.what(), c.message + (": " + data + "/enGB/realmlist.wtf"));
        }
    }
}

// When the game folder itself may not be written, the error is still code 5 naming the would-be
// file, and no file is left behind.
TEST_F(RealmListTest, AFolderThatMayNotBeWrittenGivesAccessDenied)
{
    os.ProtectFolder(kFolder);
    try {
        WriteFor("x");
        ADD_FAILURE();
    } catch (const forms::EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 5);
        EXPECT_EQ(e.what(), "File access denied: " + kFolder + "/realmlist.wtf") << "names the file";
    }
    EXPECT_FALSE(os.Exists(kFolder + "realmlist.wtf"));
}

}  // namespace
}  // namespace launcher
