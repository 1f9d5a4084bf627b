// What the launcher keeps for the whole run: filled once at start-up, read
// by the buttons and the news panel, never changed afterwards.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace launcher {

struct LauncherState {
    std::string LauncherURL;
    std::string RealmListURL;
    std::string OptionsURL;
    std::string RealmURL;
    std::string SupportURL;
    std::string GameExePath;
    std::string RealmListPath;
    // How Play runs the game where it runs through Wine (the settings'
    // [Linux] section), and the settings file's name, which a message about
    // those settings points to.
    platform::GameLaunchOptions GameLaunch;
    std::string SettingsFileName;
    // The server's patch list: its address on each mirror, tried in order, and the minisign public key that signs it; the update runs only with both.
    std::vector<std::string> PatchManifestURLs;
    std::string PatchPublicKey;
    // Whether the strip says if the realm list host answers ([Options]
    // RealmStatus; on unless "0").
    bool RealmStatus = true;
};

// The one launcher state of the program.
extern LauncherState State;

}  // namespace launcher
