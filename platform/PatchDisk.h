// The game folder as the patch installer sees it: the few file operations
// that an all-or-nothing install needs, and nothing more.
//
// Every path is relative to the game folder, with "/" between its parts, and
// has already passed the patch path rules (launcher/patches/PatchPaths.h);
// the empty path is the game folder itself. Each system has one
// implementation (platform/linux/PosixPatchDisk.h); the unit tests use an
// in-memory one that can fail or stop at any step (platform/testing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class DiskError {
    None,
    NotFound,
    // Another program holds the file open and forbids replacing it: the
    // running game on Windows (a sharing violation). Kept apart from the
    // other errors because waiting for the game to end cures it.
    InUse,
    NoSpace,
    Other,
};

struct DiskStatus {
    DiskError error = DiskError::None;
    std::string detail;  // the system's words, for messages
    bool Ok() const { return error == DiskError::None; }
};

struct PatchFileStat {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // modification time, nanoseconds since 1970 UTC
};

// The SHA-256 of a file of the game folder (a path as in the list), as 64
// lower-case hex digits; nothing when it cannot be read.
using FileHasher = std::function<std::optional<std::string>(const std::string& path)>;

class PatchDisk {
public:
    virtual ~PatchDisk() = default;

    // Size and modification time of a plain file; nothing when there is none
    // (also when the name is a folder).
    virtual std::optional<PatchFileStat> Stat(const std::string& path) = 0;
    // The whole content of a small file, at most `cap` bytes (more is an error).
    virtual DiskStatus ReadSmallFile(const std::string& path, std::size_t cap, std::string& bytes) = 0;
    // Replaces (or creates) a small file so that a stop at any moment leaves
    // the old content or the new one, and the new one is on the disk when
    // this returns.
    virtual DiskStatus WriteFileAtomically(const std::string& path, const std::string& bytes) = 0;
    // Makes a folder and the folders above it; an existing one is fine.
    virtual DiskStatus MakeFolders(const std::string& folder) = 0;
    // Puts a file's content on the disk.
    virtual DiskStatus FlushFile(const std::string& path) = 0;
    // Moves a file into place, replacing what is there, in one step.
    virtual DiskStatus Rename(const std::string& from, const std::string& to) = 0;
    // Removes a file; NotFound when there is none.
    virtual DiskStatus Remove(const std::string& path) = 0;
    // Puts a folder's entries (the renames and removals in it) on the disk.
    virtual DiskStatus FlushFolder(const std::string& folder) = 0;
    // Whether the file could be replaced or removed now: InUse when another
    // program holds it in a way that forbids it. A missing file is fine.
    virtual DiskStatus CheckReplaceable(const std::string& path) = 0;
    // The names of the plain files in a folder (not in its subfolders);
    // nothing when there is no such folder.
    virtual std::vector<std::string> ListFiles(const std::string& folder) = 0;
    // Bytes free for this user on the disk that holds the folder.
    virtual std::optional<std::uint64_t> FreeSpace(const std::string& folder) = 0;
    // Whether any existing part of the path is a symbolic link (or another
    // kind of redirection) that leads outside the game folder. A path whose
    // parts do not exist yet leads nowhere and is fine.
    virtual bool LeadsOutside(const std::string& path) = 0;
    // The full path of the folder, for messages to the player.
    virtual std::string Describe(const std::string& folder) = 0;
};

}  // namespace platform
