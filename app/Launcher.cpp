// The program entry: the application object, the main window, the message
// loop. A few options act before any of that (see --help): on Linux all of
// them, on Windows the patch update's, the help and the version; without
// one the launcher starts as always.
#include <cstdio>
#include <exception>
#include <memory>
#include <utility>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/WindowPatchUpdate.h"
#include "forms/Application.h"
#include "launcher/CommandLine.h"
#include "launcher/LauncherState.h"
#include "launcher/PatchCommand.h"
#include "launcher/RealmStatus.h"
#include "launcher/Settings.h"
#include "launcher/StartupSequence.h"
#include "platform/Platform.h"
#include "platform/StandardOutput.h"
#include "platform/TcpProbe.h"
#include "platform/WindowSystem.h"
#include "platform/common/BrandValues.h"
#if TOLV_TEST_JOURNAL
#include "platform/common/JournalingWindowSystem.h"
#endif
#include "ui/MainForm.h"

#ifndef _WIN32
#include "platform/linux/DesktopEntry.h"
#include "ui/ProgramIcon.h"
#include "ui/Resources.h"

namespace {

// The folder the launcher's desktop entry starts it in: its own, without the
// closing slash.
std::string EntryFolderOf(const std::string& program)
{
    const std::string folder = launcher::LauncherFolderOf(program);
    return folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
}

// The application id of this copy of the launcher: its desktop entry's
// name, and the window's Wayland app id and WM_CLASS, which is how docks
// find the entry's icon for the window.
std::string ThisApplicationId(const std::string& program)
{
    return platform::linux_os::DesktopApplicationId(brand::kApplicationId, EntryFolderOf(program));
}

// The icon theme's sizes go up to 256 pixels, what app grids show.
constexpr int kLargestDesktopIcon = 256;

// The entry for the launcher as it is now: its path, its folder, the title
// in effect (the settings read as at start-up) and every size of the icon.
platform::linux_os::DesktopEntry EntryForThisLauncher()
{
    auto& os = platform::Current();
    const std::string program = os.ModuleFileName();
    const std::string folder = launcher::LauncherFolderOf(program);
    launcher::LauncherState ignored;
    const std::string title = launcher::ReadSettings(folder, launcher::ProgramFileNameOf(program), ignored);
    return {ThisApplicationId(program), title, program, EntryFolderOf(program),
            ui::DecodeIconImages(ui::FindResource("MAINICON.ico"), kLargestDesktopIcon)};
}

// A launcher whose folder moved finds its desktop entry under its old id,
// pointing at the old place. Fixing that takes a scan of the user's
// applications folder, so it runs beside the window's start on a thread of
// its own; it touches nothing the window uses. Joined when the program ends.
class MovedEntryFollower {
public:
    MovedEntryFollower()
    {
        const std::string program = platform::Current().ModuleFileName();
        platform::linux_os::DesktopEntry entry{ThisApplicationId(program), {}, program, EntryFolderOf(program), {}};
        // The environment is read here: GTK sets variables while it starts.
        std::string data = platform::linux_os::UserDataFolder();
        thread_ = std::thread([entry = std::move(entry), data = std::move(data)] {
            std::string movedFrom;
            const std::string failure = platform::linux_os::FollowMovedDesktopEntry(entry, brand::kApplicationId, data,
                                                                                    movedFrom);
            if (!failure.empty())
                std::fprintf(stderr, "Launcher: the desktop entry could not follow the launcher's move: %s\n",
                             failure.c_str());
        });
    }
    ~MovedEntryFollower() { thread_.join(); }
    MovedEntryFollower(const MovedEntryFollower&) = delete;
    MovedEntryFollower& operator=(const MovedEntryFollower&) = delete;

private:
    std::thread thread_;
};

// What the window system must know before it starts: GTK names the program
// (the Wayland app id, WM_CLASS) as it opens the display, and the news
// panel's engine is set up with its first view, well before the main form
// reads the settings. So the settings are read here once more, as the form
// will.
void PrepareWindowSystem(platform::WindowSystem& windowSystem)
{
    auto& os = platform::Current();
    const std::string program = os.ModuleFileName();
    const std::string folder = launcher::LauncherFolderOf(program);
    const std::string fileName = launcher::ProgramFileNameOf(program);
    windowSystem.SetApplicationId(ThisApplicationId(program));
    windowSystem.SetBrowserCompositing(launcher::ReadBrowserCompositing(folder, fileName));
}

// --install-desktop-entry and --remove-desktop-entry. The program's exit
// code.
int RunDesktopEntryOption(const launcher::CommandLine& request, const char* programName)
{
    const auto entry = EntryForThisLauncher();
    const std::string data = platform::linux_os::UserDataFolder();
    const std::string entryFile = platform::linux_os::DesktopEntryFiles(entry, data).front();
    std::string failure;
    if (request.action == launcher::CommandLineAction::InstallDesktopEntry) {
        failure = platform::linux_os::InstallDesktopEntry(entry, data);
        if (failure.empty()) std::printf("Installed %s and its icons.\n", entryFile.c_str());
    } else {
        int removed = 0;
        failure = platform::linux_os::RemoveDesktopEntry(entry, data, removed);
        if (failure.empty() && removed == 0) std::printf("Nothing to remove: there is no %s.\n", entryFile.c_str());
        if (failure.empty() && removed > 0)
            std::printf("Removed %s and its icons (%d file%s).\n", entryFile.c_str(), removed, removed == 1 ? "" : "s");
    }
    if (failure.empty()) return launcher::kExitOk;
    std::fprintf(stderr, "%s: %s\n", programName, failure.c_str());
    return launcher::kExitFailed;
}

}  // namespace
#endif

namespace {

#ifdef _WIN32
// The Windows program has always opened its window whatever its command
// line held (a shortcut may carry words meant for another launcher): it
// reads the line only when it names one of its options.
bool NamesAnOption(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments)
        for (const char* option : {"--update", "--repair", "--help", "-h", "--version"})
            if (argument == option) return true;
    return false;
}
#else
bool NamesAnOption(const std::vector<std::string>& arguments) { return !arguments.empty(); }
#endif

void Print(platform::StandardStream stream, std::string_view text) { platform::WriteStandard(stream, text); }

// Handles an option, before any window system is started, so that it works
// without a display (and on Windows without a window). The program's exit
// code.
int RunOption(const launcher::CommandLine& request, const std::string& programName)
{
    using launcher::CommandLineAction;
    using platform::StandardStream;
    switch (request.action) {
    case CommandLineAction::Help:
#ifdef _WIN32
        Print(StandardStream::Output, launcher::HelpText(programName, false));
#else
        Print(StandardStream::Output, launcher::HelpText(programName));
#endif
        return launcher::kExitOk;
    case CommandLineAction::Version:
        // A terminal reads UTF-8 (the Windows console is given UTF-16); the
        // program's own texts are in code page 1254.
        Print(StandardStream::Output, launcher::VersionText(brand::kProductNameUtf8, brand::kVersion));
        return launcher::kExitOk;
    case CommandLineAction::Error:
        Print(StandardStream::Error, programName + ": " + request.error + "\n");
        return launcher::kExitUsage;
    case CommandLineAction::Update:
    case CommandLineAction::Repair: {
        const std::string program = platform::Current().ModuleFileName();
        return launcher::RunPatchCommand(launcher::LauncherFolderOf(program), launcher::ProgramFileNameOf(program),
                                         request.action == CommandLineAction::Repair,
                                         [](std::string_view text) { Print(StandardStream::Output, text); });
    }
    case CommandLineAction::InstallDesktopEntry:
    case CommandLineAction::RemoveDesktopEntry:
#ifndef _WIN32
        return RunDesktopEntryOption(request, programName.c_str());
#endif
    case CommandLineAction::OpenWindow: break;
    }
    // Not reached: Windows reads no command line that asks for the window or
    // a desktop entry alone (NamesAnOption), and the parser turns them with
    // another option into an error.
    return launcher::kExitUsage;
}

// The browser control reads its engine mode as it loads, with the main
// window's news panel: the mode is chosen before the window is made.
void SelectBrowserMode()
{
    auto& os = platform::Current();
    const std::string program = os.ModuleFileName();
    const std::string fileName = launcher::ProgramFileNameOf(program);
    if (launcher::ReadBrowserEmulation(launcher::LauncherFolderOf(program), fileName))
        os.SelectNewestBrowserMode(fileName);
}

}  // namespace

int main(int argc, char** argv)
{
    auto system = platform::CreateSystemPlatform();
    platform::Install(system.get());
    if (const std::vector<std::string> arguments(argv + 1, argv + argc); NamesAnOption(arguments)) {
        const std::string name = launcher::ProgramFileNameOf(argv[0]);
        const int code = RunOption(launcher::ParseCommandLine(arguments), name.empty() ? "Launcher" : name);
        platform::Install(nullptr);
        return code;
    }
    launcher::MakeUpdateRunner = app::MakeWindowPatchUpdate;
    launcher::SystemProgramSwap = app::MakeProgramSwapSystem();
    launcher::SystemRealmConnector = platform::ProbeTcpConnection;
    auto windowSystem = platform::CreateSystemWindowSystem();
#if TOLV_TEST_JOURNAL
    // Test builds tell the end-to-end tests what the window system did.
    windowSystem = std::make_unique<platform::JournalingWindowSystem>(std::move(windowSystem));
#endif
    platform::InstallWindowSystem(windowSystem.get());
#ifndef _WIN32
    PrepareWindowSystem(*windowSystem);
#endif
    {
        forms::TApplication application;
        try {
            application.Initialize();
        } catch (const std::exception& e) {
            // No window system to show anything with (no display).
            std::fprintf(stderr, "Launcher: %s\n", e.what());
            return 1;
        }
        application.SetTitle(launcher::kApplicationTitle);
        SelectBrowserMode();
        application.CreateForm(ui::frmMain);
#ifndef _WIN32
        const MovedEntryFollower movedEntry;
#endif
        application.Run();
    }  // the application destroys the main window with its components
    ui::frmMain = nullptr;
    launcher::State = {};
    return 0;
}
