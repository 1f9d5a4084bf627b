// What the launcher keeps for the whole run: filled once at start-up, read
// by the buttons and the news panel, never changed afterwards.
#pragma once

#include <string>

namespace launcher {

struct LauncherState {
    std::string LauncherURL;
    std::string RealmListURL;
    std::string OptionsURL;
    std::string RealmURL;
    std::string SupportURL;
    std::string GameExePath;
    std::string RealmListPath;
};

// The one launcher state of the program.
extern LauncherState State;

}  // namespace launcher
