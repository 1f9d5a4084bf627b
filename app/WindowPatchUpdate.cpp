// The session the window's update runs (launcher/PatchUpdate.h): the game
// folder's disk, the network and the SHA-256 of this system
// (platform/PatchSystem.h), with the patch list and key of the settings.
// Everything is made on the worker, when the session runs: the window's
// thread only hands the settings over.
#include "app/WindowPatchUpdate.h"

#include <ctime>

#include "launcher/LauncherState.h"
#include "launcher/patches/PatchSession.h"
#include "platform/PatchSystem.h"

namespace app {

launcher::UpdateRunner MakeWindowPatchUpdate()
{
    patches::SessionSettings settings;
    settings.manifestUrls = launcher::State.PatchManifestURLs;
    settings.publicKey = launcher::State.PatchPublicKey;
    // The game's folder, the launcher's own, without its closing separator.
    std::string folder = launcher::State.GameExePath;
    folder.erase(folder.find_last_of("/\\") == std::string::npos ? 0 : folder.find_last_of("/\\"));
    return [settings, folder](const launcher::UpdateProgress& progress) mutable {
        settings.now = static_cast<std::int64_t>(std::time(nullptr));
        auto disk = platform::CreatePatchDisk(folder);
        auto fetcher = platform::CreatePatchFetcher(folder);
        patches::PatchSession session(*disk, *fetcher, platform::CreateFileHasher(folder));
        return session.Run(settings, progress);
    };
}

}  // namespace app
