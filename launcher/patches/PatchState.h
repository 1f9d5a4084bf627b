// What the launcher remembers of a game folder's patches, in one small file
// of its own there (kStateFile): the version of the last list the folder
// accepted, and for each file it installed (or found right) its path, size,
// content hash and modification time as they were just after. A file whose
// size and time still match is taken as installed without reading it again;
// anything else is looked at anew. The file is JSON:
//
//   {"format": 1, "version": 7,
//    "files": [{"path": "Data/patch-4.MPQ", "size": 1048576,
//               "sha256": "9f86d0...", "modified": 1765929600123456789}]}
//
// A missing or unreadable file is an empty state: the next check looks at
// every file, and accepts any version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PatchDisk.h"

namespace patches {

struct InstalledFile {
    std::string path;
    std::uint64_t size = 0;
    std::string sha256;
    std::int64_t modifiedNs = 0;
};

struct PatchState {
    std::optional<std::uint64_t> version;
    std::vector<InstalledFile> files;

    const InstalledFile* Find(std::string_view path) const;
};

PatchState ParseState(std::string_view json);
std::string WriteState(const PatchState& state);

PatchState ReadState(platform::PatchDisk& disk);

}  // namespace patches
