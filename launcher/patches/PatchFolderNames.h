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

}  // namespace patches
