// The game folder for the patch installer (PatchDisk.h), on Linux: POSIX
// renames and fsync of files and folders, statvfs for the free space, and
// the path's links followed one by one to see where they lead.
#pragma once

#include <string>

#include "platform/PatchDisk.h"

namespace platform::linux_os {

class PosixPatchDisk : public PatchDisk {
public:
    // `gameFolder`: the folder's full path, without a "/" at the end.
    explicit PosixPatchDisk(std::string gameFolder);

    std::optional<PatchFileStat> Stat(const std::string& path) override;
    DiskStatus ReadSmallFile(const std::string& path, std::size_t cap, std::string& bytes) override;
    DiskStatus WriteFileAtomically(const std::string& path, const std::string& bytes) override;
    DiskStatus MakeFolders(const std::string& folder) override;
    DiskStatus FlushFile(const std::string& path) override;
    DiskStatus Rename(const std::string& from, const std::string& to) override;
    DiskStatus Remove(const std::string& path) override;
    DiskStatus FlushFolder(const std::string& folder) override;
    // Linux lets a file be replaced or removed while a program has it open
    // (the program keeps reading the old one): never in use.
    DiskStatus CheckReplaceable(const std::string& path) override;
    std::vector<std::string> ListFiles(const std::string& folder) override;
    std::optional<std::uint64_t> FreeSpace(const std::string& folder) override;
    bool LeadsOutside(const std::string& path) override;
    std::string Describe(const std::string& folder) override;

private:
    std::string Full(const std::string& path) const;

    std::string root_;
};

// The DiskStatus of an errno value.
DiskStatus DiskStatusFromErrno(int error);

}  // namespace platform::linux_os
