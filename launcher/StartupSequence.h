// The launcher's start-up work, run by the main window's creation handler:
// outline, paths and settings, the game-folder check, the version title and
// the realm list file.
#pragma once

#include <string>

namespace launcher {

// What the start-up work needs of the main window and the application around
// it. The core reaches the application object only through here, so it stays
// below the window layer and its tests need no real window.
class StartupWindow {
public:
    virtual ~StartupWindow() = default;
    // Gives the window its outline.
    virtual void ShapeOutline() = 0;
    // The "FileVersion" text of a file, through the window's version reader.
    virtual std::string FileVersionOf(const std::string& path) = 0;
    // Shows the composed title as the application's title, then as window
    // caption and title label text.
    virtual void ShowTitle(const std::string& title) = 0;
    // A modal message box with the application's owner window; `flags` are
    // platform::mb* bits.
    virtual void ShowMessage(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // Asks the application to end: the message loop stops once the current
    // handler returns.
    virtual void RequestQuit() = 0;
};

inline constexpr const char* kApplicationTitle = "World of Warcraft";

// The launcher folder: the program's full path up to and including its last
// folder separator.
std::string LauncherFolderOf(const std::string& programPath);
// The program's file name: what follows the last folder separator.
std::string ProgramFileNameOf(const std::string& programPath);

// The launcher title, one blank and the cleaned version text.
std::string ComposeTitle(const std::string& launcherTitle, const std::string& fileVersion);

// Runs the whole sequence, filling launcher::State. An I/O failure of the
// realm list escapes as forms::EInOutError, for the window's creation to
// report.
void RunStartupSequence(StartupWindow& window);

}  // namespace launcher
