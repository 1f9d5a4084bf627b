#include "launcher/StartupSequence.h"

#include "launcher/CommandLine.h"
#include "launcher/LauncherState.h"
#include "launcher/RealmList.h"
#include "launcher/Settings.h"
#include "launcher/TextRoutines.h"
#include "platform/Platform.h"
#include "platform/WindowSystem.h"
#include "platform/common/BrandValues.h"

namespace launcher {

// Constant-initialised: whatever runs before main (a test program's
// stand-in settings) finds it made, never reset after. clang before 15 cannot
// evaluate libstdc++ 12's std::string constructor as a constant (seen with
// clang 14, the sanitizer build; https://github.com/llvm/llvm-project/issues/55560),
// so there it is initialised as any global; nothing built with clang writes
// it before main.
#if defined(__clang__) && __clang_major__ < 15
LauncherState State;
#else
constinit LauncherState State;
#endif

namespace {

std::string::size_type LastSeparator(const std::string& path)
{
    auto& os = platform::Current();
    for (auto i = path.size(); i > 0; --i)
        if (os.IsFolderSeparator(path[i - 1])) return i - 1;
    return std::string::npos;
}

bool GameFolderIsComplete(const std::string& gameExePath, const std::string& dataFolder)
{
    auto& os = platform::Current();
    auto game = os.FindEntry(gameExePath);
    if (!game || (*game & platform::faDirectory)) return false;
    auto data = os.AttributesOf(dataFolder);
    return data && (*data & platform::faDirectory);
}

}  // namespace

std::string LauncherFolderOf(const std::string& programPath)
{
    auto pos = LastSeparator(programPath);
    return pos == std::string::npos ? std::string() : programPath.substr(0, pos + 1);
}

std::string ProgramFileNameOf(const std::string& programPath)
{
    auto pos = LastSeparator(programPath);
    return pos == std::string::npos ? programPath : programPath.substr(pos + 1);
}

std::string ComposeTitle(const std::string& launcherTitle, const std::string& fileVersion)
{
    return launcherTitle + " " + StripBlanks(ReplaceAll(fileVersion, ",", "."));
}

void RunStartupSequence(StartupWindow& window)
{
    window.ShapeOutline();

    const std::string programPath = platform::Current().ModuleFileName();
    const std::string launcherFolder = LauncherFolderOf(programPath);
    State.GameExePath = launcherFolder + "Wow.exe";
    const std::string dataFolder = launcherFolder + "Data";

    const std::string programFileName = ProgramFileNameOf(programPath);
    const std::string launcherTitle = ReadSettings(launcherFolder, programFileName, State);
    State.GameLaunch = ReadLaunchOptions(launcherFolder, programFileName);
    const PatchSettings patches = ReadPatchSettings(launcherFolder, programFileName);
    State.PatchManifestURLs = patches.manifestUrls;
    State.PatchPublicKey = patches.publicKey;
    State.RealmStatus = ReadRealmStatus(launcherFolder, programFileName);
    // One copy of a brand runs at a time, so the brand's id names its folder.
    State.GameLaunch.stateFolderName = brand::kApplicationId;
    State.SettingsFileName = ProgramFileNameOf(SettingsFilePath(launcherFolder, programFileName));

    if (!GameFolderIsComplete(State.GameExePath, dataFolder)) {
        window.ShowMessage(std::string(brand::kProductName) + " must be in the same folder with WoW.exe",
                           brand::kProductName, platform::mbOk | platform::mbIconInformation);
        window.RequestQuit();
        return;
    }

    const std::string title = ComposeTitle(launcherTitle, window.FileVersionOf(State.GameExePath));
    window.ShowTitle(title);

    const RealmListTarget target = LocateRealmList(launcherFolder, dataFolder);
    State.RealmListPath = target.path;
    WriteRealmList(target, State.RealmListURL);
}

}  // namespace launcher
