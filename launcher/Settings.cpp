/*
 * Reads the launcher's settings from an INI file named after the program and kept in the launcher
 * folder. Each reader first checks that this path is an existing file, and falls back to the
 * brand's values or fixed defaults when it is not. The Options section holds the addresses, the
 * title and the on/off switches; Linux holds the game launch and compositing options; Patches
 * holds the list addresses and key.
 */
#include "launcher/Settings.h"


#include "launcher/TextRoutines.h"
#include "platform/Platform.h"
#include "platform/common/BrandValues.h"

namespace launcher {

namespace {
const char* const kSection = "Options";
const char* const kLinuxSection = "Linux";
const char* const kPatchesSection = "Patches";

// A folder bearing the settings file's name counts as no settings file.
bool IsSettingsFile(platform::Platform& os, const std::string& path)
{
    auto found = os.FindEntry(path);
    return found && !(*found & platform::faDirectory);
}
}  // namespace

// The brand builds the pages' addresses from its host name without the port.
std::string DefaultLauncherURL() { return brand::kLauncherURL; }
std::string DefaultOptionsURL() { return brand::kOptionsURL; }
std::string DefaultRealmURL() { return brand::kRealmURL; }
std::string DefaultSupportURL() { return brand::kSupportURL; }

std::string SettingsFilePath(const std::string& launcherFolder, const std::string& programFileName)
{
    // The folder is joined to the file name with no separator added, so launcherFolder must
    // already end in one.
    return launcherFolder + platform::Current().SettingsFileStem(programFileName) + ".ini";
}

std::string ReadSettings(const std::string& launcherFolder, const std::string& programFileName, LauncherState& state)
{
    auto& os = platform::Current();
    const std::string path = SettingsFilePath(launcherFolder, programFileName);
    // With no file, every address takes the brand's value, and the title is the brand's name.
    if (!IsSettingsFile(os, path)) {
        state.RealmListURL = brand::kHost;
        state.LauncherURL = DefaultLauncherURL();
        state.OptionsURL = DefaultOptionsURL();
        state.RealmURL = DefaultRealmURL();
        state.SupportURL = DefaultSupportURL();
        return brand::kName;
    }
    // The fallback is passed to ReadProfileString as the value for a missing key.
    auto read = [&](const char* key, const std::string& fallback) {
        return os.ReadProfileString(kSection, key, fallback, path);
    };
    std::string title = read("LauncherTitle", brand::kName);
    state.RealmListURL = read("RealmListURL", brand::kHost);
    state.LauncherURL = read("LauncherURL", DefaultLauncherURL());
    state.OptionsURL = read("OptionsURL", DefaultOptionsURL());
    state.RealmURL = read("RealmURL", DefaultRealmURL());
    state.SupportURL = read("SupportURL", DefaultSupportURL());
    return title;
}

platform::GameLaunchOptions ReadLaunchOptions(const std::string& launcherFolder, const std::string& programFileName)
{
    platform::GameLaunchOptions options;
    options.launcherFolder = launcherFolder;
    auto& os = platform::Current();
    const std::string path = SettingsFilePath(launcherFolder, programFileName);
    // With no file, only launcherFolder is set; wine, prefix, wrapper and arguments stay empty.
    if (!IsSettingsFile(os, path)) return options;
    auto read = [&](const char* key) { return os.ReadProfileString(kLinuxSection, key, "", path); };
    options.wine = read("Wine");
    options.winePrefix = read("WinePrefix");
    options.wrapper = SplitCommandWords(read("Wrapper"));
    options.arguments = SplitCommandWords(read("Arguments"));
    return options;
}

bool ReadBrowserCompositing(const std::string& launcherFolder, const std::string& programFileName)
{
    auto& os = platform::Current();
    const std::string path = SettingsFilePath(launcherFolder, programFileName);
    if (!IsSettingsFile(os, path)) return false;
    // Compositing is on only for the exact text "1"; a missing file or key leaves it off.
    return os.ReadProfileString(kLinuxSection, "Compositing", "", path) == "1";
}

bool ReadBrowserEmulation(const std::string& launcherFolder, const std::string& programFileName)
{
    auto& os = platform::Current();
    const std::string path = SettingsFilePath(launcherFolder, programFileName);
    if (!IsSettingsFile(os, path)) return true;
    // On unless the value is exactly "0", and also on when there is no file; ReadRealmStatus
    // follows the same rule.
    return os.ReadProfileString(kSection, "BrowserEmulation", "", path) != "0";
}

bool ReadRealmStatus(const std::string& launcherFolder, const std::string& programFileName)
{
    auto& os = platform::Current();
    const std::string path = SettingsFilePath(launcherFolder, programFileName);
    if (!IsSettingsFile(os, path)) return true;
    return os.ReadProfileString(kSection, "RealmStatus", "", path) != "0";
}

PatchSettings ReadPatchSettings(const std::string& launcherFolder, const std::string& programFileName)
{
    auto& os = platform::Current();
    const std::string path = SettingsFilePath(launcherFolder, programFileName);
    const bool file = IsSettingsFile(os, path);
    auto read = [&](const char* key, const char* brandValue) {
        // An empty value, missing or written blank, takes the brand's value, so the file cannot
        // clear a Patches setting to empty.
        const std::string value = file ? os.ReadProfileString(kPatchesSection, key, "", path) : std::string();
        return value.empty() ? std::string(brandValue) : value;
    };
    PatchSettings settings;
    // Split on blanks by hand: a string stream would bring the C++ runtime's
    // whole stream and locale machinery into the Windows program (800 KB).
    const std::string urls = read("ManifestURL", brand::kPatchURL);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    // Splits the addresses on any blank: " a  b\t" gives "a" and "b". A value made only of blanks
    // gives no addresses at all.
    for (std::size_t at = 0; at < urls.size();) {
        while (at < urls.size() && blank(urls[at])) ++at;
        std::size_t end = at;
        while (end < urls.size() && !blank(urls[end])) ++end;
        if (end > at) settings.manifestUrls.push_back(urls.substr(at, end - at));
        at = end;
    }
    settings.publicKey = read("PublicKey", brand::kPatchKey);
    return settings;
}

}  // namespace launcher
