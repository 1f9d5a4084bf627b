// The patch update's parts on Windows (PatchSystem.h): WinHTTP, the wide
// file calls and BCrypt's SHA-256.
#include "platform/PatchSystem.h"

#include "platform/windows/WinHttpPatchFetcher.h"
#include "platform/windows/WinPatchDisk.h"
#include "platform/windows/WinSha256.h"

namespace platform {

std::unique_ptr<PatchFetcher> CreatePatchFetcher(const std::string& gameFolder)
{
    return std::make_unique<windows::WinHttpPatchFetcher>(gameFolder);
}

std::unique_ptr<PatchDisk> CreatePatchDisk(const std::string& gameFolder)
{
    return std::make_unique<windows::WinPatchDisk>(gameFolder);
}

FileHasher CreateFileHasher(const std::string& gameFolder)
{
    return [folder = windows::WinPatchDisk(gameFolder)](const std::string& path) mutable {
        return windows::WinSha256::OfFile(folder.Full(path));
    };
}

}  // namespace platform
