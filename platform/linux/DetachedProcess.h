// Starting the game as a process of its own.
//
// The launcher ends right after it has started the game, and the game must
// not notice: it runs in a session of its own, gets none of the launcher's
// descriptors (the GUI libraries open some without close-on-exec), and is no
// child of the launcher, so that no zombie stays behind whichever ends first.
#pragma once

#include <string>
#include <vector>

namespace platform::linux_os {

// True for the files Linux runs itself: ELF programs, and scripts starting
// with "#!" that someone may execute. Everything else ("Wow.exe") is a
// Windows program.
bool IsNativeExecutable(const std::string& path);

// The full path of the executable `program` in the folders of PATH, or the
// empty text.
std::string FindOnPath(const std::string& program);

// Runs `program` with `arguments` (the first being its own name) in the
// current directory and environment, and returns without waiting for it.
// False when the program could not be started at all.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace platform::linux_os
