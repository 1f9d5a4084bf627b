// The game's standard error, kept in a file of the launcher's.
//
// Wine writes to standard error for as long as the game runs, hours after
// the launcher has ended. A pipe to the launcher would leave the game a
// reader that goes away (SIGPIPE, EPIPE) or stops reading (a full pipe
// blocks the writer); a relay would have to live as long as the game. A
// file takes everything at any time: the launcher passes on to its own
// standard error what arrives while it watches the start, and reads the
// file's end when the start fails. It is emptied at each start, so it
// holds one run, for the player who wants to look.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/linux/UniqueFd.h"

namespace platform::linux_os {

class GameOutputLog {
public:
    // The log at `path`, emptied, its folder made where missing; nothing
    // when it cannot be had (the game then writes where the launcher does).
    static std::unique_ptr<GameOutputLog> Open(const std::string& path);

    // The descriptor for the game's standard error, until CloseWriter.
    int WriteFd() const { return writer_.Get(); }
    void CloseWriter() { writer_.Close(); }

    // Copies to `fd` what was written since the last call.
    void PassOn(int fd);
    // The last `bytes` bytes at most; a text cut inside a line starts after
    // that line's end, where it holds one.
    std::string Tail(std::size_t bytes) const;

private:
    GameOutputLog(UniqueFd writer, UniqueFd reader) : writer_(std::move(writer)), reader_(std::move(reader)) {}

    UniqueFd writer_;
    UniqueFd reader_;
    long long passedOn_ = 0;
};

// Where the launcher named `folderName` keeps the game's output: game.log in
// its folder under the user's state folder ($XDG_STATE_HOME when it is an
// absolute path, else ~/.local/state).
std::string GameOutputLogPath(const std::string& folderName, const std::string& home, const std::string& xdgStateHome);

}  // namespace platform::linux_os
