// The game folder for the patch installer (PatchDisk.h), on Windows: wide
// calls throughout (the game folder may have any name), renames written
// through to the disk, the running game's hold of a file told apart from
// other failures, and reparse points (symbolic links, junctions) followed to
// see where they lead.
#pragma once

#include <string>

#include "platform/PatchDisk.h"

namespace platform::windows {

class WinPatchDisk : public PatchDisk {
public:
    // `gameFolder`: the folder's full path in UTF-8, without a "\" at the end.
    explicit WinPatchDisk(std::string gameFolder);

    std::optional<PatchFileStat> Stat(const std::string& path) override;
    DiskStatus ReadSmallFile(const std::string& path, std::size_t cap, std::string& bytes) override;
    DiskStatus WriteFileAtomically(const std::string& path, const std::string& bytes) override;
    DiskStatus MakeFolders(const std::string& folder) override;
    DiskStatus FlushFile(const std::string& path) override;
    DiskStatus Rename(const std::string& from, const std::string& to) override;
    DiskStatus Remove(const std::string& path) override;
    DiskStatus FlushFolder(const std::string& folder) override;
    DiskStatus CheckReplaceable(const std::string& path) override;
    std::vector<std::string> ListFiles(const std::string& folder) override;
    std::optional<std::uint64_t> FreeSpace(const std::string& folder) override;
    bool LeadsOutside(const std::string& path) override;
    std::string Describe(const std::string& folder) override;

    // The full wide path of a path of the game folder ("/" becomes "\").
    std::wstring Full(const std::string& path) const;

private:
    // The error of a failed replace or remove of `path`: InUse when a
    // program holds the file.
    DiskStatus HeldOrLast(const std::string& path);

    std::string root_;
};

// The DiskStatus of a Windows error code.
DiskStatus DiskStatusFromError(unsigned long error);

}  // namespace platform::windows
