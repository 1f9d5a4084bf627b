// The session the window's update runs (launcher/PatchUpdate.h): the game
// folder's disk, the network and the SHA-256 of this system
// (platform/PatchSystem.h), with the patch list and key of the settings.
// Everything is made on the worker, when the session runs: the window's
// thread only hands the settings over.
#include "app/WindowPatchUpdate.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>
#ifndef _WIN32
#include <thread>
#endif

#include "launcher/LauncherState.h"
#include "launcher/patches/PatchSession.h"
#include "platform/PatchSystem.h"
#include "platform/Platform.h"
#include "platform/ProgramUpdate.h"
#include "platform/common/BrandValues.h"
#if TOLV_TEST_JOURNAL
#include "platform/common/TestJournal.h"
#endif

namespace app {

namespace {

// The game's folder, the launcher's own, without its closing separator.
std::string GameFolder()
{
    std::string folder = launcher::State.GameExePath;
    folder.erase(folder.find_last_of("/\\") == std::string::npos ? 0 : folder.find_last_of("/\\"));
    return folder;
}

#if TOLV_TEST_JOURNAL
// The test builds write each step of the swap to the journal, and stop at
// the one TOLVENDRIK_TEST_STOP_AT names (after saying so), for a test to
// kill the copy right there.
void ReachedForTests(std::string_view step)
{
    platform::TestJournal::Write({"swap", step});
    const char* stopAt = std::getenv("TOLVENDRIK_TEST_STOP_AT");
    if (stopAt == nullptr || step != stopAt) return;
    platform::TestJournal::Write({"stopped", step});
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
#endif

}  // namespace

launcher::UpdateRunner MakeWindowPatchUpdate()
{
    patches::SessionSettings settings;
    settings.manifestUrls = launcher::State.PatchManifestURLs;
    settings.publicKey = launcher::State.PatchPublicKey;
    settings.self.brand = brand::kApplicationId;
    settings.self.version = brand::kVersion;
    if (launcher::SystemProgramSwap.Available()) {
        settings.self.build = launcher::SystemProgramSwap.buildName();
        settings.updateLauncher = true;
    }
    const std::string folder = GameFolder();
    const bool updateLauncher = settings.updateLauncher;
    return [settings, folder, updateLauncher](const launcher::UpdateProgress& progress, bool mayTakeLauncher) mutable {
        settings.now = static_cast<std::int64_t>(std::time(nullptr));
        settings.updateLauncher = updateLauncher && mayTakeLauncher;
        auto disk = platform::CreatePatchDisk(folder);
        auto fetcher = platform::CreatePatchFetcher(folder);
        patches::PatchSession session(*disk, *fetcher, platform::CreateFileHasher(folder));
        const patches::SessionResult result = session.Run(settings, progress);
#if TOLV_TEST_JOURNAL
        // What the strip will say, for the tests to wait for.
        platform::TestJournal::Write({"update", result.message, result.launcherProblem});
#endif
        return result;
    };
}

launcher::ProgramSwapSystem MakeProgramSwapSystem()
{
    launcher::ProgramSwapSystem system;
    system.openProgram = [] { return platform::OpenProgramFile(platform::Current().ModuleFileName()); };
    system.startHandedOver = platform::StartHandedOver;
    system.startedByHandover = [] { return platform::StartedByHandover(); };
    system.createMarker = platform::CreateHandoverMarker;
    system.openGameFolder = [] {
        return std::shared_ptr<platform::PatchDisk>(platform::CreatePatchDisk(GameFolder()));
    };
    // The patch disk's own full path, in the system's form ("\\" on Windows).
    system.fullPath = [](const std::string& path) { return platform::CreatePatchDisk(GameFolder())->Describe(path); };
    system.buildName = platform::ProgramBuildName;
#if TOLV_TEST_JOURNAL
    system.reached = ReachedForTests;
#endif
    return system;
}

}  // namespace app
