// Launcher --update and --repair: the patch update without a window, for a
// terminal, a script or a server that prepares game folders. Progress goes
// to the given output as plain lines (also readable in a log), the result as
// a last line and the exit code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "launcher/Settings.h"
#include "launcher/patches/PatchSession.h"

namespace launcher {

// Where the command's lines go: whole lines of UTF-8, each with its '\n'.
// A plain function rather than a stream, so that the Windows programs carry
// none of the C++ streams' machinery.
using CommandOutput = std::function<void(std::string_view)>;

// Runs the update of the game folder, the launcher's own (`launcherFolder`,
// ending in its separator), with the settings beside the program, through the
// system's network and disk (platform/PatchSystem.h). `repair` hashes every
// listed file instead of trusting sizes and times. Returns kExitOk when the
// folder is up to date afterwards, kExitFailed otherwise, also when no patch
// list is configured.
int RunPatchCommand(const std::string& launcherFolder, const std::string& programFileName, bool repair,
                    const CommandOutput& out);

// The same with the parts given, so that tests bring their own.
int RunPatchUpdate(const PatchSettings& settings, patches::PlanMode mode, std::int64_t now,
                   platform::PatchDisk& disk, patches::PatchFetcher& fetcher, patches::FileHasher hasher,
                   const CommandOutput& out);

}  // namespace launcher
