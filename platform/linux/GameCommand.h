// The command that starts the game on Linux: Wine (or nothing, for a native
// game) behind the wrapper commands, the game's path, its extra arguments,
// and the Wine prefix. Worked out from the settings and the few environment
// values it depends on, so that it can be checked without starting anything.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace platform::linux_os {

// The environment values the command depends on.
struct LaunchEnvironment {
    std::string home;  // HOME
    std::string wine;  // WINE, empty when unset
};

LaunchEnvironment CurrentLaunchEnvironment();

// A path of the settings: "~/" is the home folder, a relative path is taken
// from the launcher's folder, an absolute one stays as it is.
std::string ResolveSettingPath(const std::string& value, const std::string& launcherFolder, const std::string& home);

// A command word of the settings: a bare name stays a name, to be looked up
// on PATH when it runs; anything holding a "/" (or starting with "~/") is a
// path, resolved as ResolveSettingPath does.
std::string ResolveCommand(const std::string& word, const std::string& launcherFolder, const std::string& home);

struct GameCommand {
    std::vector<std::string> arguments;                       // the first is the command that runs first
    ProcessStart::Step firstStep = ProcessStart::Step::Game;  // whose command that is
    std::string wineBehindWrapper;                            // the Wine command when a wrapper runs it, else empty
    std::optional<std::string> winePrefix;                    // WINEPREFIX for Wine, when the settings give one
};

// The command for the game at `gamePath`; `native` when Linux runs the file
// itself (an ELF program or a "#!" script), which then needs no Wine.
GameCommand BuildGameCommand(const GameLaunchOptions& options, const std::string& gamePath, bool native,
                             const LaunchEnvironment& environment);

// Whether the Wine at `winePath` (an existing file; links are followed)
// positively runs 64-bit programs only, and so fails on a 32-bit game.
// Only layouts that say so for certain count; anything else may run it:
//  - Debian's loaders: "wine" or "wine-stable" in <p>/bin, or the loader
//    <p>/lib/wine/wine64 itself, with <p>/lib/wine/wine64 present and
//    <p>/lib/wine/wine (the package wine32) missing. Seen on Debian 12
//    (wine 8.0~repack-4): /usr/bin/wine leads to the script wine-stable,
//    which runs /usr/lib/wine/wine when wine32 installed it and wine64
//    otherwise, which cannot run 32-bit programs
//    (https://packages.debian.org/bookworm/amd64/wine64/filelist). Its
//    libwine ships an i386-windows folder all the same, so the tree rule
//    below cannot tell;
//  - a Wine tree (WineHQ's builds, Wine-GE, distributions' lib and lib64
//    layouts): the command in <p>/bin, with an x86_64-windows library folder
//    under <p>/lib/wine, <p>/lib64/wine or <p>/lib32/wine and an
//    i386-windows one under none of them.
bool WineRunsOnly64Bit(const std::string& winePath);

// `environment` with NAME set to `value` (replaced when present, else added).
std::vector<std::string> WithVariable(std::vector<std::string> environment, const std::string& name,
                                      const std::string& value);

}  // namespace platform::linux_os
