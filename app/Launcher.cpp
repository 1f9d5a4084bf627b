// The program entry: the application object, the main window, the message
// loop. The program reads no command line.
#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

#include "forms/Application.h"
#include "launcher/LauncherState.h"
#include "launcher/StartupSequence.h"
#include "platform/Platform.h"
#include "platform/WindowSystem.h"
#if TOLV_TEST_JOURNAL
#include "platform/common/JournalingWindowSystem.h"
#endif
#include "ui/MainForm.h"

int main()
{
    auto system = platform::CreateSystemPlatform();
    platform::Install(system.get());
    auto windowSystem = platform::CreateSystemWindowSystem();
#if TOLV_TEST_JOURNAL
    // Test builds tell the end-to-end tests what the window system did.
    windowSystem = std::make_unique<platform::JournalingWindowSystem>(std::move(windowSystem));
#endif
    platform::InstallWindowSystem(windowSystem.get());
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
        application.CreateForm(ui::frmMain);
        application.Run();
    }  // the application destroys the main window with its components
    ui::frmMain = nullptr;
    launcher::State = {};
    return 0;
}
