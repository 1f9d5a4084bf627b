// The system's parts of a patch update: its network, its disk and its
// SHA-256. Each system has one implementation (platform/linux,
// platform/windows); the launcher's update (the window's and the command
// line's) asks for them here and knows nothing more of them.
#pragma once

#include <memory>
#include <string>

#include "platform/PatchDisk.h"
#include "platform/PatchFetcher.h"

namespace platform {

// The network: HTTP and HTTPS with the system's certificates and proxy.
// `gameFolder` is where downloads are staged (a full path, no closing
// separator).
std::unique_ptr<PatchFetcher> CreatePatchFetcher(const std::string& gameFolder);
// The game folder's files (a full path, no closing separator).
std::unique_ptr<PatchDisk> CreatePatchDisk(const std::string& gameFolder);
// The SHA-256 of a file of the game folder, for the full check (--repair).
FileHasher CreateFileHasher(const std::string& gameFolder);

}  // namespace platform
