// What an accepted patch list asks of this game folder: the files to fetch,
// the old files to remove, and whether the remembered state changes.
//
// A listed file is taken as installed when the state remembers it with the
// listed hash and its size and modification time on the disk are still the
// remembered ones: no byte of it is read, so checking a folder that is up to
// date costs a few stat calls. Any other file on the disk with the listed
// size is hashed (when a hasher is given) and kept when its hash is the
// listed one, so that files the player copied by hand are not fetched again.
// A repair hashes every listed file, whatever the state says.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launcher/patches/PatchManifest.h"
#include "launcher/patches/PatchState.h"
#include "platform/PatchDisk.h"

namespace patches {

enum class PlanMode { Quick, Repair };

using platform::FileHasher;

struct PlannedDownload {
    ManifestFile file;
    // Where it is downloaded to: the staging folder, under its hash (and a
    // number when two listed files have one content).
    std::string stagedPath;
};

struct Plan {
    std::vector<PlannedDownload> downloads;
    std::vector<std::string> removals;  // files of the delete list that are there
    std::uint64_t downloadBytes = 0;
    std::uint64_t largestReplaced = 0;  // the largest file on the disk a download replaces
    bool stateChanges = false;          // a new version, or records to add, drop or renew
    // When not empty, the list may not be installed here: one line for the
    // player (a path that goes through a link leading outside the folder).
    std::string refusal;

    bool UpToDate() const { return refusal.empty() && downloads.empty() && removals.empty() && !stateChanges; }
};

Plan MakePlan(const Manifest& manifest, const PatchState& state, platform::PatchDisk& disk, PlanMode mode,
              const FileHasher& hasher);

// The space the downloads still need on the game's disk (what is already in
// the staging folder counts as done), plus the largest file they replace.
std::uint64_t SpaceNeeded(const Plan& plan, platform::PatchDisk& disk);
// One line for the player when the disk has too little free space, naming
// the folder and the space needed; nothing when it has enough.
std::optional<std::string> FreeSpaceProblem(const Plan& plan, platform::PatchDisk& disk);

// "1.5 GB", "640 KB", "12 bytes": sizes for the player.
std::string DescribeBytes(std::uint64_t bytes);

}  // namespace patches
