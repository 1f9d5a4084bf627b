/*
 * These tests run RunStartupSequence against the fixture's fake file system, fake window system
 * and recording window, then check what the sequence left behind. That covers the order of calls
 * on the window, the titles the window system saw, the paths and address in State, the bytes of
 * the realm list file, the current directory, and any message box or quit request. The cases cover
 * a normal start, a game folder that is missing parts, a realm list that cannot be written,
 * settings read from the ini file, and the folder-splitting helpers.
 */
#include "launcher/StartupSequence.h"

#include "Brand.h"

#include "forms/SysUtils.h"
#include "launcher/RealmList.h"
#include "LauncherTestFixture.h"

namespace launcher {
namespace {

using platform::testing::FakePlatform;
using testing::kFolder;
using StartupSequenceTest = testing::LauncherTest;

TEST_F(StartupSequenceTest, ATypicalStartComposesTheTitleAndWritesTheRealmList)
{
    // Only the enGB language folder exists under Data, so the realm list is expected in Data/enGB.
    os.AddFolder(kFolder + "Data\\enGB");
    // The test starts from an unrelated directory so that the later current-directory check shows
    // the sequence moved to the launcher folder itself.
    os.AddFolder("C:\\Shortcut start");
    os.ChangeDirectory("C:\\Shortcut start");
    app.SetTitle(kApplicationTitle);

    RunStartupSequence(window);

    // The outline comes first, then the version is read from the game's Wow.exe, and only then is
    // the title composed from it.
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"outline", "version " + kFolder + "Wow.exe", "title Tolvendrik 3.3.5.12340"}));
    EXPECT_EQ(ws.titles, (std::vector<std::string>{"World of Warcraft", "Tolvendrik 3.3.5.12340"}));
    EXPECT_EQ(app.Title(), "Tolvendrik 3.3.5.12340");
    EXPECT_EQ(State.GameExePath, kFolder + "Wow.exe");
    // The folder was added with backslashes, yet the stored path joins the Data parts with "/".
    EXPECT_EQ(State.RealmListPath, kFolder + "Data/enGB/realmlist.wtf");
    EXPECT_EQ(State.LauncherURL, "http://tolvendrik.com/launcher.php");
    EXPECT_EQ(os.FileContent(State.RealmListPath), RealmListBytes("tolvendrik.com", "eu"));
    // The two paths are compared through FakePlatform::Key rather than as raw strings.
    EXPECT_EQ(FakePlatform::Key(os.CurrentDirectory()), FakePlatform::Key(kFolder))
        << "the launcher folder stays current, whatever it was at start";
    EXPECT_TRUE(ws.messageBoxes.empty());
    EXPECT_EQ(ws.quitPosted, 0);
}

TEST_F(StartupSequenceTest, AnIncompleteGameFolderShowsTheMessageAndEnds)
{
    // Each case removes or replaces one required entry: Wow.exe must be a file and Data must be a
    // folder.
    struct Case {
        const char* what;
        void (*breakFolder)(FakePlatform&);
    } cases[] = {
        {"no Wow.exe", [](FakePlatform& p) { p.Remove(kFolder + "Wow.exe"); }},
        {"a folder named Wow.exe",
         [](FakePlatform& p) {
             p.Remove(kFolder + "Wow.exe");
             p.AddFolder(kFolder + "Wow.exe");
         }},
        {"no Data", [](FakePlatform& p) { p.Remove(kFolder + "Data"); }},
        {"a file named Data",
         [](FakePlatform& p) {
             p.Remove(kFolder + "Data");
             p.AddFile(kFolder + "Data");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fake per case keeps one broken folder from leaking into the next case; it copies
        // the module file name so the launcher folder is still kFolder.
        platform::testing::FakePlatform fresh;
        fresh.moduleFileName = os.moduleFileName;
        fresh.AddFile(kFolder + "Wow.exe");
        fresh.AddFolder(kFolder + "Data");
        fresh.AddFolder("C:\\Start");
        fresh.ChangeDirectory("C:\\Start");
        // This forgets the test's own directory change, so the later emptiness check sees only
        // changes made by the sequence.
        fresh.directoryChanges.clear();
        c.breakFolder(fresh);
        platform::Install(&fresh);
        platform::testing::FakeWindowSystem freshWs;
        platform::InstallWindowSystem(&freshWs);
        app.SetTitle(kApplicationTitle);
        testing::RecordingWindow freshWindow;

        RunStartupSequence(freshWindow);

        ASSERT_EQ(freshWs.messageBoxes.size(), 1u);
        EXPECT_EQ(freshWs.messageBoxes[0].text, "Tolvendrik Launcher must be in the same folder with WoW.exe");
        EXPECT_EQ(freshWs.messageBoxes[0].caption, "Tolvendrik Launcher");
        EXPECT_EQ(freshWs.messageBoxes[0].flags, 64u);
        EXPECT_EQ(freshWs.quitPosted, 1);
        EXPECT_EQ(freshWindow.calls, std::vector<std::string>{"outline"}) << "no title is composed";
        // The title stays the one set before the run, because the failed check ends the sequence
        // before any title is composed.
        EXPECT_EQ(app.Title(), "World of Warcraft");
        EXPECT_TRUE(fresh.directoryChanges.empty()) << "the current directory is left as it was";
        EXPECT_FALSE(fresh.Exists(kFolder + "realmlist.wtf"));
        EXPECT_FALSE(fresh.Exists(kFolder + "Data\\realmlist.wtf"));
        // The launcher address is already in State, which shows the settings were read before the
        // folder check failed.
        EXPECT_EQ(State.LauncherURL, "http://tolvendrik.com/launcher.php") << "settings are read before the check";
        // Restores the fixture's fakes so the next case, and the fixture's teardown, see the
        // shared objects again.
        platform::Install(&os);
        platform::InstallWindowSystem(&ws);
    }
}

TEST_F(StartupSequenceTest, ARealmListThatCannotBeWrittenEscapesAfterTheTitle)
{
    os.AddFolder(kFolder + "Data\\enUS");
    // The existing realm list is read-only, so replacing its content fails.
    os.AddFile(kFolder + "Data\\enUS\\realmlist.wtf", "old", platform::faReadOnly);

    // The write error leaves RunStartupSequence as a forms::EInOutError and is shown through
    // app.ShowException, which produces the message box checked below.
    try {
        RunStartupSequence(window);
        FAIL() << "no error";
    } catch (const forms::EInOutError& e) {
        app.ShowException(e);
    }
    // The failed replacement must leave the old content in place.
    EXPECT_EQ(os.FileContent(kFolder + "Data\\enUS\\realmlist.wtf"), "old");
    ASSERT_EQ(ws.messageBoxes.size(), 1u);
    EXPECT_EQ(ws.messageBoxes[0].text, "File access denied: " + kFolder + "Data/enUS/realmlist.wtf.")
        << "the message, the file it is about, a full stop";
    // The caption is the composed title, which proves the title was set before the realm list was
    // written.
    EXPECT_EQ(ws.messageBoxes[0].caption, "Tolvendrik 3.3.5.12340") << "the composed title is the caption";
    EXPECT_EQ(ws.messageBoxes[0].flags, 16u);
    EXPECT_EQ(State.RealmListPath, kFolder + "Data/enUS/realmlist.wtf");
    EXPECT_EQ(FakePlatform::Key(os.CurrentDirectory()), FakePlatform::Key(kFolder));
}

TEST_F(StartupSequenceTest, TheErrorBoxAddsAFullStopOnlyWhereNeeded)
{
    // A full stop is added when the last character sorts above '.': "denied" ends in 'd' and gets
    // one, a trailing ',' or blank does not, and the empty text stays empty.
    struct Case {
        const char* message;
        const char* shown;
    } cases[] = {
        {"File access denied", "File access denied."},
        {"Ends in a stop.", "Ends in a stop."},
        {"Ends in a comma,", "Ends in a comma,"},  // ',' is below '.'
        {"Ends in a blank ", "Ends in a blank "},
        {"Ends in a slash/", "Ends in a slash/."},  // '/' is above '.'
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(forms::TApplication::ErrorBoxText(c.message), c.shown);
}

TEST_F(StartupSequenceTest, TheSettingsTitleAndAddressesReachTheState)
{
    os.AddFolder(kFolder + "Data\\deDE");
    os.AddFile(kFolder + "Launcher.ini");
    // Section and key are given in lower case here, yet the value still reaches the title.
    os.SetProfileValue(kFolder + "Launcher.ini", "options", "launchertitle", "My Realm");
    os.SetProfileValue(kFolder + "Launcher.ini", "Options", "RealmListURL", "");
    // With no version text, the title is the settings title followed by one blank: "My Realm ".
    window.fileVersion = "";

    RunStartupSequence(window);

    EXPECT_EQ(app.Title(), "My Realm ");
    EXPECT_EQ(State.RealmListURL, "");
    EXPECT_EQ(State.GameLaunch.stateFolderName, TOLV_BRAND_APPLICATION_ID)
        << "the game's log goes by the brand's application id, whatever the title";
    // Empty settings values are written into the realm list as they are, so each line ends right
    // after its keyword.
    EXPECT_EQ(os.FileContent(kFolder + "Data\\deDE\\realmlist.wtf"),
              "set realmlist \r\nset patchlist \r\nset realmlistbn \"\"\r\nset portal \r\n");
}

TEST(LauncherFolder, EndsInTheLastSeparator)
{
    platform::testing::FakePlatform os;
    // The helpers ask the installed platform which characters separate folders, so a fake must be
    // installed first.
    platform::testing::ScopedPlatform install{os};
    EXPECT_EQ(LauncherFolderOf("C:\\Games\\World of Warcraft\\Launcher.exe"), "C:\\Games\\World of Warcraft\\");
    EXPECT_EQ(ProgramFileNameOf("C:\\Games\\World of Warcraft\\Launcher.exe"), "Launcher.exe");
    // On the fake, ':' also ends the folder part, so "C:Launcher.exe" splits into "C:" and
    // "Launcher.exe".
    EXPECT_EQ(LauncherFolderOf("C:Launcher.exe"), "C:");
    EXPECT_EQ(ProgramFileNameOf("C:Launcher.exe"), "Launcher.exe");
}

}  // namespace
}  // namespace launcher
