// The launcher's actions: start the game, open an address in the desktop's
// default browser.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace launcher {

// The shell's default action on a file or address; the result (greater than
// 32 on success) is the shell's, and no caller looks at it.
int ShellOpen(const std::string& fileName, const std::string& parameters, const std::string& directory,
              int showCommand);

// Starts the game from its full path, quoted on its command line, in the
// launcher's current directory, as `options` ask where it runs through Wine;
// waits for nothing. The result says whether its process was created and, when
// it was not, which command failed and why.
platform::ProcessStart StartGame(const std::string& gameExePath, const platform::GameLaunchOptions& options);

// The text of the box that reports a game that did not start: the command that was tried and the system's reason;
// for a Wine or wrapper command, the [Linux] key of `settingsFileName` that
// sets it.
std::string GameStartFailureText(const platform::ProcessStart& failure, const std::string& settingsFileName);

// Show command handed to the shell with every address: the browser decides
// how to show the page.
inline constexpr int kShowHidden = 0;

}  // namespace launcher
