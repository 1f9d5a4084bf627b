// The program entry: the application object, the main window, the message
// loop. On Linux a few options act before any of that (see --help); without
// one the launcher starts as always. Windows reads no command line.
#include <cstdio>
#include <exception>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "forms/Application.h"
#include "launcher/LauncherState.h"
#include "launcher/Settings.h"
#include "launcher/StartupSequence.h"
#include "platform/Platform.h"
#include "platform/WindowSystem.h"
#if TOLV_TEST_JOURNAL
#include "platform/common/JournalingWindowSystem.h"
#endif
#include "ui/MainForm.h"

#ifndef _WIN32
#include "Brand.h"
#include "launcher/CommandLine.h"
#include "platform/linux/DesktopEntry.h"
#include "ui/ProgramIcon.h"
#include "ui/Resources.h"

namespace {

// The entry for the launcher as it is now: its path, its folder, the title
// in effect (the settings read as at start-up) and the window's icon.
platform::linux_os::DesktopEntry EntryForThisLauncher()
{
    auto& os = platform::Current();
    const std::string program = os.ModuleFileName();
    const std::string folder = launcher::LauncherFolderOf(program);
    launcher::LauncherState ignored;
    const std::string title = launcher::ReadSettings(folder, launcher::ProgramFileNameOf(program), ignored);
    return {launcher::ApplicationIdOf(title), title, program,
            folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder,
            ui::DecodeIconImages(ui::FindResource("MAINICON.ico"))};
}

// What the window system must know before it starts: GTK names the program
// (the Wayland app id, WM_CLASS) as it opens the display, well before the
// main form reads the settings, and the news panel's engine is set up with
// its first view. So the settings are read here once more, as the form will.
void PrepareWindowSystem(platform::WindowSystem& windowSystem)
{
    auto& os = platform::Current();
    const std::string program = os.ModuleFileName();
    const std::string folder = launcher::LauncherFolderOf(program);
    const std::string fileName = launcher::ProgramFileNameOf(program);
    launcher::LauncherState ignored;
    windowSystem.SetApplicationId(launcher::ApplicationIdOf(launcher::ReadSettings(folder, fileName, ignored)));
    windowSystem.SetBrowserCompositing(launcher::ReadBrowserCompositing(folder, fileName));
}

// Handles an option, before any window system is started, so that it works
// without a display. The program's exit code.
int RunOption(const launcher::CommandLine& request, const char* programName)
{
    using launcher::CommandLineAction;
    switch (request.action) {
    case CommandLineAction::Help: std::fputs(launcher::HelpText(programName).c_str(), stdout); return launcher::kExitOk;
    case CommandLineAction::Version:
        std::fputs(launcher::VersionText(TOLV_BRAND_PRODUCT_NAME, TOLV_BRAND_VERSION).c_str(), stdout);
        return launcher::kExitOk;
    case CommandLineAction::Error:
        std::fprintf(stderr, "%s: %s\n", programName, request.error.c_str());
        return launcher::kExitUsage;
    case CommandLineAction::InstallDesktopEntry:
    case CommandLineAction::RemoveDesktopEntry:
    case CommandLineAction::OpenWindow: break;
    }
    const auto entry = EntryForThisLauncher();
    const std::string data = platform::linux_os::UserDataFolder();
    std::string failure;
    if (request.action == CommandLineAction::InstallDesktopEntry) {
        failure = platform::linux_os::InstallDesktopEntry(entry, data);
        if (failure.empty())
            std::printf("Installed %s and its icons.\n",
                        platform::linux_os::DesktopEntryFiles(entry, data).front().c_str());
    } else {
        int removed = 0;
        failure = platform::linux_os::RemoveDesktopEntry(entry, data, removed);
        if (failure.empty())
            std::printf("Removed %d file%s of %s.\n", removed, removed == 1 ? "" : "s",
                        platform::linux_os::DesktopEntryFiles(entry, data).front().c_str());
    }
    if (failure.empty()) return launcher::kExitOk;
    std::fprintf(stderr, "%s: %s\n", programName, failure.c_str());
    return launcher::kExitFailed;
}

}  // namespace
#endif

namespace {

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
#ifndef _WIN32
    if (argc > 1) {
        const std::string name = launcher::ProgramFileNameOf(argv[0]);
        const int code = RunOption(launcher::ParseCommandLine({argv + 1, argv + argc}),
                                   name.empty() ? "Launcher" : name.c_str());
        platform::Install(nullptr);
        return code;
    }
#else
    (void)argc;
    (void)argv;
#endif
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
        application.Run();
    }  // the application destroys the main window with its components
    ui::frmMain = nullptr;
    launcher::State = {};
    return 0;
}
