// The launcher's actions: start the game, open an address in the desktop's
// default browser.
#pragma once

#include <string>

namespace launcher {

// The shell's default action on a file or address; the result (greater than
// 32 on success) is the shell's, and no caller looks at it.
int ShellOpen(const std::string& fileName, const std::string& parameters, const std::string& directory,
              int showCommand);

// Starts the game from its full path, quoted on its command line, in the
// launcher's current directory; waits for nothing and reports nothing.
void StartGame(const std::string& gameExePath);

// Show command handed to the shell with every address: the browser decides
// how to show the page.
inline constexpr int kShowHidden = 0;

}  // namespace launcher
