// The launcher's settings: an INI file beside the program, named after it,
// section "Options". Every value has a built-in default; the file is never
// written.
#pragma once

#include <string>
#include <vector>

#include "launcher/LauncherState.h"

namespace launcher {

// The built-in defaults come from the brand the program is built for (by
// default Tolvendrik; platform/common/BrandValues.h). One host serves the
// realm list and the web pages.
std::string DefaultLauncherURL();
std::string DefaultOptionsURL();
std::string DefaultRealmURL();
std::string DefaultSupportURL();

// The settings file beside the program: the launcher folder (ending in its
// separator), the program's name stem, ".ini".
std::string SettingsFilePath(const std::string& launcherFolder, const std::string& programFileName);

// Reads the settings (or takes the defaults) into the five addresses of
// `state`; returns the launcher title.
std::string ReadSettings(const std::string& launcherFolder, const std::string& programFileName, LauncherState& state);

// The section "Linux": how the game runs through Wine. Keys "Wine",
// "WinePrefix", "Wrapper" and "Arguments", read as the options are; an empty
// or missing value leaves the system's default, and without a settings file
// nothing is read. The last two are split into words (SplitCommandWords).
// Systems that run the game themselves ignore what is read.
platform::GameLaunchOptions ReadLaunchOptions(const std::string& launcherFolder, const std::string& programFileName);

// The key "Compositing" of the section "Linux": "1" lets the news panel's
// engine composite on the GPU; anything else, or no settings file, keeps it
// off.
bool ReadBrowserCompositing(const std::string& launcherFolder, const std::string& programFileName);

// The key "BrowserEmulation" of the section "Options": "0" leaves the
// system's browser control in the engine mode the user's registry gives it;
// anything else, or no settings file, lets the launcher select the newest
// mode for its own program (Windows; other systems have only one).
bool ReadBrowserEmulation(const std::string& launcherFolder, const std::string& programFileName);

// The key "RealmStatus" of the section "Options": "0" keeps the launcher
// from checking whether the realm list host answers; anything else, or no
// settings file, lets it check.
bool ReadRealmStatus(const std::string& launcherFolder, const std::string& programFileName);

// The section "Patches": the server's patch list. "ManifestURL" holds its
// address on each mirror, separated by blanks, tried in order; "PublicKey"
// the admin's minisign public key (the "RW..." line). A missing or empty
// value takes the brand's (PatchURL, PatchKey). Without both there is no
// patch step at all.
struct PatchSettings {
    std::vector<std::string> manifestUrls;
    std::string publicKey;
    bool Configured() const { return !manifestUrls.empty() && !publicKey.empty(); }
};
PatchSettings ReadPatchSettings(const std::string& launcherFolder, const std::string& programFileName);

}  // namespace launcher
