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

// The files an exec of `command` tries, in order: the command itself when it
// holds a "/", else the command in each folder of PATH (an empty entry being
// the current folder), as the shell looks commands up.
std::vector<std::string> ExecCandidates(const std::string& command);

// Runs `arguments` (the first being the command, looked up as
// ExecCandidates does) in the current directory with `environment` (entries
// "NAME=value") and returns without waiting for it: 0 once the exec has
// succeeded, otherwise the errno that kept it from running. No shell is
// involved: a file that is neither a program nor a "#!" script fails.
int StartDetached(const std::vector<std::string>& arguments, const std::vector<std::string>& environment);

// The process's own environment, as entries "NAME=value".
std::vector<std::string> CurrentEnvironment();

}  // namespace platform::linux_os
