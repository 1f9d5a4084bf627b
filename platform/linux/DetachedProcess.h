// Starting the game as a process of its own.
//
// The launcher ends a few seconds after it has started the game, and the game
// must not notice: it runs in a session of its own, gets none of the
// launcher's descriptors (the GUI libraries open some without close-on-exec),
// and is no child of the launcher, so that no zombie stays behind whichever
// ends first. Until the launcher lets go, a small watcher process, the
// game's parent, tells it how the game ended.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/UniqueFd.h"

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

// The watcher of a started program: a fork of the launcher that started
// the program and waits for it, and writes its wait status to a pipe once it
// has ended. Letting go (destroying this) ends the watcher, never the
// program: the program, orphaned, belongs to init (or the session's
// subreaper) from then on.
class DetachedWatch {
public:
    DetachedWatch(pid_t watcher, UniqueFd status) : watcher_(watcher), status_(std::move(status)) {}
    ~DetachedWatch();
    DetachedWatch(const DetachedWatch&) = delete;
    DetachedWatch& operator=(const DetachedWatch&) = delete;

    // The program's wait status once it has ended; nothing while it runs (or
    // when the watcher was lost). Never waits.
    std::optional<int> EndStatus();

private:
    void ReapWatcher();

    pid_t watcher_;
    UniqueFd status_;
    std::optional<int> endStatus_;
};

struct DetachedStart {
    int error = 0;                         // the errno that kept it from running; 0 once the exec succeeded
    std::unique_ptr<DetachedWatch> watch;  // when it runs
};

// Runs `arguments` (the first being the command, looked up as
// ExecCandidates does) in the current directory with `environment` (entries
// "NAME=value") and returns without waiting for it once the exec has
// succeeded or failed. `errorOutput`, when not -1, becomes the program's
// standard error. No shell is involved: a file that is neither a program
// nor a "#!" script fails.
DetachedStart StartDetached(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                            int errorOutput = -1);

// The process's own environment, as entries "NAME=value".
std::vector<std::string> CurrentEnvironment();

}  // namespace platform::linux_os
