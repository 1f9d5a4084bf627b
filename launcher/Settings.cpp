#include "launcher/Settings.h"

#include "platform/Platform.h"

namespace launcher {

namespace {
const char* const kSection = "Options";

std::string ServerAddress(const char* path) { return std::string("http://") + kDefaultServerHost + path; }
}  // namespace

std::string DefaultLauncherURL() { return ServerAddress("/launcher.php"); }
std::string DefaultOptionsURL() { return ServerAddress("/index.php?module=create"); }
std::string DefaultRealmURL() { return ServerAddress("/index.php?module=online"); }
std::string DefaultSupportURL() { return std::string("http://") + kDefaultSocialHost + "/tolvendrik"; }

std::string SettingsFilePath(const std::string& launcherFolder, const std::string& programFileName)
{
    return launcherFolder + platform::Current().SettingsFileStem(programFileName) + ".ini";
}

std::string ReadSettings(const std::string& launcherFolder, const std::string& programFileName,
                         LauncherState& state)
{
    auto& os = platform::Current();
    const std::string path = SettingsFilePath(launcherFolder, programFileName);
    auto found = os.FindEntry(path);
    if (!found || (*found & platform::faDirectory)) {
        state.RealmListURL = kDefaultServerHost;
        state.LauncherURL = DefaultLauncherURL();
        state.OptionsURL = DefaultOptionsURL();
        state.RealmURL = DefaultRealmURL();
        state.SupportURL = DefaultSupportURL();
        return kDefaultLauncherTitle;
    }
    auto read = [&](const char* key, const std::string& fallback) {
        return os.ReadProfileString(kSection, key, fallback, path);
    };
    std::string title = read("LauncherTitle", kDefaultLauncherTitle);
    state.RealmListURL = read("RealmListURL", kDefaultServerHost);
    state.LauncherURL = read("LauncherURL", DefaultLauncherURL());
    state.OptionsURL = read("OptionsURL", DefaultOptionsURL());
    state.RealmURL = read("RealmURL", DefaultRealmURL());
    state.SupportURL = read("SupportURL", DefaultSupportURL());
    return title;
}

}  // namespace launcher
