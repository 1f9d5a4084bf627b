// The Linux parts of a patch update (PatchSystem.h): libcurl for the
// network, the POSIX game folder, OpenSSL's SHA-256.
#include <csignal>
#include <cstdlib>
#include <memory>

#include "platform/PatchSystem.h"
#include "platform/linux/CurlPatchFetcher.h"
#include "platform/linux/PosixPatchDisk.h"

namespace platform {

namespace {

#if TOLV_TEST_JOURNAL
// Test builds only: TOLVENDRIK_PATCH_CA_FILE names certificates to trust in
// place of the system's, so that the end-to-end test serves https from a
// certificate authority of its own without touching the machine's store
// (libcurl itself reads no variable for this; only the curl program does).
std::string TestCaFile()
{
    const char* file = std::getenv("TOLVENDRIK_PATCH_CA_FILE");
    return file ? file : "";
}

// Test builds only: TOLVENDRIK_PATCH_STOP_AT=N kills the process with
// SIGKILL just before the N-th change the install makes to the disk,
// counted from its first flush of a downloaded file (the install's first
// step), so that the end-to-end test can stop it at each step as a power
// cut would.
class StoppingPatchDisk : public PatchDisk {
public:
    StoppingPatchDisk(std::unique_ptr<PatchDisk> disk, long stopAt) : disk_(std::move(disk)), stopAt_(stopAt) {}

    std::optional<PatchFileStat> Stat(const std::string& path) override { return disk_->Stat(path); }
    DiskStatus ReadSmallFile(const std::string& path, std::size_t cap, std::string& bytes) override
    {
        return disk_->ReadSmallFile(path, cap, bytes);
    }
    DiskStatus WriteFileAtomically(const std::string& path, const std::string& bytes) override
    {
        Step();
        return disk_->WriteFileAtomically(path, bytes);
    }
    DiskStatus MakeFolders(const std::string& folder) override { return disk_->MakeFolders(folder); }
    DiskStatus FlushFile(const std::string& path) override
    {
        installing_ = true;
        Step();
        return disk_->FlushFile(path);
    }
    DiskStatus Rename(const std::string& from, const std::string& to) override
    {
        Step();
        return disk_->Rename(from, to);
    }
    DiskStatus Remove(const std::string& path) override
    {
        Step();
        return disk_->Remove(path);
    }
    DiskStatus FlushFolder(const std::string& folder) override
    {
        Step();
        return disk_->FlushFolder(folder);
    }
    DiskStatus CheckReplaceable(const std::string& path) override { return disk_->CheckReplaceable(path); }
    std::vector<std::string> ListFiles(const std::string& folder) override { return disk_->ListFiles(folder); }
    std::optional<std::uint64_t> FreeSpace(const std::string& folder) override { return disk_->FreeSpace(folder); }
    bool LeadsOutside(const std::string& path) override { return disk_->LeadsOutside(path); }
    std::string Describe(const std::string& folder) override { return disk_->Describe(folder); }

private:
    void Step()
    {
        if (installing_ && ++steps_ == stopAt_) std::raise(SIGKILL);
    }

    std::unique_ptr<PatchDisk> disk_;
    long stopAt_;
    long steps_ = 0;
    bool installing_ = false;
};
#endif

}  // namespace

std::unique_ptr<PatchFetcher> CreatePatchFetcher(const std::string& gameFolder)
{
    linux_os::CurlFetchOptions options;
#if TOLV_TEST_JOURNAL
    options.caFile = TestCaFile();
#endif
    return std::make_unique<linux_os::CurlPatchFetcher>(gameFolder, options);
}

std::unique_ptr<PatchDisk> CreatePatchDisk(const std::string& gameFolder)
{
    auto disk = std::make_unique<linux_os::PosixPatchDisk>(gameFolder);
#if TOLV_TEST_JOURNAL
    if (const char* stopAt = std::getenv("TOLVENDRIK_PATCH_STOP_AT"); stopAt && std::atol(stopAt) > 0)
        return std::make_unique<StoppingPatchDisk>(std::move(disk), std::atol(stopAt));
#endif
    return disk;
}

FileHasher CreateFileHasher(const std::string& gameFolder)
{
    return [gameFolder](const std::string& path) { return linux_os::Sha256OfFile(gameFolder + "/" + path); };
}

}  // namespace platform
