// The launcher's own entries in the game folder, beside the game's files.
// A patch list may never name them (PatchPaths.h).
#pragma once

#include <string_view>

namespace patches {

// The last list this folder accepted and what was installed (PatchState.h).
inline constexpr std::string_view kStateFile = "Launcher.patches";
// Written before the first file is put in place, removed after the last
// (PatchCommit.h); while it is there, an install is under way.
inline constexpr std::string_view kJournalFile = "Launcher.patches-journal";
// Where downloads wait until every one is verified: on the game's disk, so
// that putting them in place is a rename.
inline constexpr std::string_view kStagingFolder = "Launcher.patches-staging";
// The launcher's own update: a version of the program that was put in
// place here and did not start, so that it is not tried again until the
// list offers a higher one (LauncherUpdate.h).
inline constexpr std::string_view kLauncherStateFile = "Launcher.patches-launcher";
// Created by a newly put in place program once its window is up; the copy
// that started it waits for it before it lets go of its own program.
inline constexpr std::string_view kHandoverMarker = "Launcher.patches-started";

}  // namespace patches
