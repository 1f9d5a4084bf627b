/*
 * Tests the settings readers against the fixture's fake platform, which records each profile read
 * as "file|section|key". Every reader takes the launcher folder and the program name, and finds
 * its file by replacing the program name's last four characters with ".ini". None of them reads
 * anything when that path is missing or is a folder. The readers cover the title and URLs stored
 * in LauncherState, the Linux launch options, the browser and realm status switches, and the patch
 * settings.
 */
#include "launcher/Settings.h"

#include "LauncherTestFixture.h"

namespace launcher {
namespace {

using testing::kFolder;
using SettingsTest = testing::LauncherTest;

TEST_F(SettingsTest, WithoutAFileEveryValueIsItsDefault)
{
    LauncherState state;
    // ReadSettings returns the title and fills the five URL fields of the state; with no file, all
    // of them take their built-in defaults.
    EXPECT_EQ(ReadSettings(kFolder, "Launcher.exe", state), "Tolvendrik");
    EXPECT_EQ(state.RealmListURL, "tolvendrik.com");
    EXPECT_EQ(state.LauncherURL, "http://tolvendrik.com/launcher.php");
    EXPECT_EQ(state.OptionsURL, "http://tolvendrik.com/index.php?module=create");
    EXPECT_EQ(state.RealmURL, "http://tolvendrik.com/index.php?module=online");
    EXPECT_EQ(state.SupportURL, "http://www.facebook.com/tolvendrik");
    EXPECT_TRUE(os.profileReads.empty()) << "nothing is read without a file";
}

TEST_F(SettingsTest, ReadsTheSixKeysInOrderWithTheirDefaults)
{
    os.AddFile(kFolder + "Launcher.ini");
    os.SetProfileValue(kFolder + "Launcher.ini", "Options", "RealmListURL", "logon.example.org");
    os.SetProfileValue(kFolder + "Launcher.ini", "Options", "LauncherTitle", "");
    LauncherState state;
    // An empty value counts as present, so the title becomes empty instead of falling back to the
    // default. Keys that are absent still take their defaults.
    EXPECT_EQ(ReadSettings(kFolder, "Launcher.exe", state), "") << "an empty value is used as read";
    EXPECT_EQ(state.RealmListURL, "logon.example.org");
    EXPECT_EQ(state.LauncherURL, DefaultLauncherURL());
    const std::string p = kFolder + "Launcher.ini|Options|";
    // The title is read first, then the five URLs in this order, all from the Options section.
    EXPECT_EQ(os.profileReads, (std::vector<std::string>{p + "LauncherTitle", p + "RealmListURL", p + "LauncherURL",
                                                         p + "OptionsURL", p + "RealmURL", p + "SupportURL"}));
}

TEST_F(SettingsTest, TheFileIsNamedAfterTheProgram)
{
    struct Case {
        const char* program;
        const char* settings;
    } cases[] = {
        {"Launcher.exe", "Launcher.ini"},
        {"MyLauncher.exe", "MyLauncher.ini"},
        {"Launch.bin", "Launch.ini"},  // four characters are cut, whatever they are
        {"L.ex", ".ini"},
        {"a", ".ini"},
    };
    // Exactly four characters are removed whatever they are, so "L.ex" leaves nothing before
    // ".ini". A name of one character also gives ".ini", which shows that a shorter name is
    // removed entirely.
    for (const auto& c : cases) EXPECT_EQ(SettingsFilePath(kFolder, c.program), kFolder + c.settings) << c.program;
}

TEST_F(SettingsTest, AProgramRenamedMyLauncherIgnoresLauncherIni)
{
    os.AddFile(kFolder + "Launcher.ini");
    os.SetProfileValue(kFolder + "Launcher.ini", "Options", "LauncherTitle", "Wrong");
    os.AddFile(kFolder + "MyLauncher.ini");
    os.SetProfileValue(kFolder + "MyLauncher.ini", "Options", "LauncherTitle", "Right");
    LauncherState state;
    // The file follows the program's own name, so MyLauncher.exe reads only MyLauncher.ini.
    EXPECT_EQ(ReadSettings(kFolder, "MyLauncher.exe", state), "Right");
}

TEST_F(SettingsTest, AFolderNamedLikeTheFileCountsAsNoFile)
{
    os.AddFolder(kFolder + "Launcher.ini");
    os.SetProfileValue(kFolder + "Launcher.ini", "Options", "LauncherTitle", "Wrong");
    LauncherState state;
    EXPECT_EQ(ReadSettings(kFolder, "Launcher.exe", state), "Tolvendrik");
    EXPECT_TRUE(os.profileReads.empty());
}

// Wine and WinePrefix are kept as written, with "~" not expanded. Wrapper and Arguments are split
// into words: runs of spaces separate words, and double quotes keep "/opt/my tools/run" as one
// word with the quotes removed.
TEST_F(SettingsTest, TheLinuxSectionGivesWineThePrefixAndTheWordsOfWrapperAndArguments)
{
    const std::string ini = kFolder + "Launcher.ini";
    os.AddFile(ini);
    os.SetProfileValue(ini, "Linux", "Wine", "~/wine-ge/bin/wine");
    os.SetProfileValue(ini, "Linux", "WinePrefix", "prefix");
    os.SetProfileValue(ini, "Linux", "Wrapper", "gamemoderun  \"/opt/my tools/run\"");
    os.SetProfileValue(ini, "Linux", "Arguments", "-opengl");
    const platform::GameLaunchOptions options = ReadLaunchOptions(kFolder, "Launcher.exe");
    EXPECT_EQ(options.launcherFolder, kFolder);
    EXPECT_EQ(options.wine, "~/wine-ge/bin/wine") << "paths are resolved where the game starts";
    EXPECT_EQ(options.winePrefix, "prefix");
    EXPECT_EQ(options.wrapper, (std::vector<std::string>{"gamemoderun", "/opt/my tools/run"}));
    EXPECT_EQ(options.arguments, std::vector<std::string>{"-opengl"});
    const std::string p = ini + "|Linux|";
    EXPECT_EQ(os.profileReads,
              (std::vector<std::string>{p + "Wine", p + "WinePrefix", p + "Wrapper", p + "Arguments"}));
}

TEST_F(SettingsTest, WithoutTheLinuxSectionOrAFileTheSystemsDefaultsStay)
{
    // launcherFolder is set even when no file exists. Once a file without a Linux section exists,
    // the four keys are read but every option stays empty.
    platform::GameLaunchOptions options = ReadLaunchOptions(kFolder, "Launcher.exe");
    EXPECT_TRUE(os.profileReads.empty()) << "nothing is read without a file";
    EXPECT_EQ(options.launcherFolder, kFolder);
    os.AddFile(kFolder + "Launcher.ini");
    options = ReadLaunchOptions(kFolder, "Launcher.exe");
    EXPECT_EQ(options.wine, "");
    EXPECT_EQ(options.winePrefix, "");
    EXPECT_TRUE(options.wrapper.empty());
    EXPECT_TRUE(options.arguments.empty());
}

TEST_F(SettingsTest, OnlyCompositingOneTurnsTheBrowsersCompositingOn)
{
    EXPECT_FALSE(ReadBrowserCompositing(kFolder, "Launcher.exe")) << "off without a settings file";
    EXPECT_TRUE(os.profileReads.empty());
    const std::string ini = kFolder + "Launcher.ini";
    os.AddFile(ini);
    EXPECT_FALSE(ReadBrowserCompositing(kFolder, "Launcher.exe")) << "off without the key";
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"1", true}, {"0", false}, {"yes", false}, {"", false}, {"11", false}};
    for (const auto& c : cases) {
        os.SetProfileValue(ini, "Linux", "Compositing", c.value);
        EXPECT_EQ(ReadBrowserCompositing(kFolder, "Launcher.exe"), c.on) << '"' << c.value << '"';
    }
    EXPECT_EQ(os.profileReads.back(), ini + "|Linux|Compositing");
}

TEST_F(SettingsTest, OnlyBrowserEmulationZeroLeavesTheEngineModeAlone)
{
    EXPECT_TRUE(ReadBrowserEmulation(kFolder, "Launcher.exe")) << "on without a settings file";
    const std::string ini = kFolder + "Launcher.ini";
    os.AddFile(ini);
    EXPECT_TRUE(ReadBrowserEmulation(kFolder, "Launcher.exe")) << "on without the key";
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"0", false}, {"1", true}, {"", true}, {"no", true}, {"00", true}};
    for (const auto& c : cases) {
        os.SetProfileValue(ini, "Options", "BrowserEmulation", c.value);
        EXPECT_EQ(ReadBrowserEmulation(kFolder, "Launcher.exe"), c.on) << '"' << c.value << '"';
    }
    EXPECT_EQ(os.profileReads.back(), ini + "|Options|BrowserEmulation");
}

TEST_F(SettingsTest, OnlyRealmStatusZeroSwitchesTheRealmCheckOff)
{
    EXPECT_TRUE(ReadRealmStatus(kFolder, "Launcher.exe")) << "on without a settings file";
    const std::string ini = kFolder + "Launcher.ini";
    os.AddFile(ini);
    EXPECT_TRUE(ReadRealmStatus(kFolder, "Launcher.exe")) << "on without the key";
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"0", false}, {"1", true}, {"", true}, {"off", true}};
    for (const auto& c : cases) {
        os.SetProfileValue(ini, "Options", "RealmStatus", c.value);
        EXPECT_EQ(ReadRealmStatus(kFolder, "Launcher.exe"), c.on) << '"' << c.value << '"';
    }
    EXPECT_EQ(os.profileReads.back(), ini + "|Options|RealmStatus");
}

TEST_F(SettingsTest, PatchesAreOnlyConfiguredWithAnAddressAndAKey)
{
    // Without a settings file there are no manifest URLs, so patching is not configured.
    EXPECT_FALSE(ReadPatchSettings(kFolder, "Launcher.exe").Configured()) << "the built-in brand names no list";
    const std::string ini = kFolder + "Launcher.ini";
    os.AddFile(ini);
    const std::string key = "RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3";
    const struct {
        const char* urls;
        const char* key;
        std::vector<std::string> mirrors;
        bool configured;
    } cases[] = {
        {"", "", {}, false},
        {"https://a.example/wow/manifest.json", "", {"https://a.example/wow/manifest.json"}, false},
        {"", key.c_str(), {}, false},
        {"https://a.example/m.json", key.c_str(), {"https://a.example/m.json"}, true},
        {"  http://a/m.json \t https://b/m.json  ", key.c_str(), {"http://a/m.json", "https://b/m.json"}, true},
    };
    for (const auto& c : cases) {
        os.SetProfileValue(ini, "Patches", "ManifestURL", c.urls);
        os.SetProfileValue(ini, "Patches", "PublicKey", c.key);
        const PatchSettings read = ReadPatchSettings(kFolder, "Launcher.exe");
        EXPECT_EQ(read.manifestUrls, c.mirrors) << '"' << c.urls << '"';
        EXPECT_EQ(read.publicKey, c.key);
        EXPECT_EQ(read.Configured(), c.configured) << '"' << c.urls << '"';
    }
    // The key is read after ManifestURL, so it is the last read recorded.
    EXPECT_EQ(os.profileReads.back(), ini + "|Patches|PublicKey");
}

}  // namespace
}  // namespace launcher
