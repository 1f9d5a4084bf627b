/*
 * Keeps the game's standard error in a file. One descriptor, opened for appending, is handed to
 * the game. A second descriptor reads the file at explicit offsets, both for PassOn's running copy
 * and for Tail's look at the file's end. GameOutputLogPath picks the file's place under the user's
 * state folder.
 */
#include "platform/linux/GameOutputLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform::linux_os {

namespace {

// Makes every missing folder of `folder`, for the user alone.
bool MakeFolders(const std::string& folder)
{
    // Stops at each "/" and at the end, so "/a/b" makes "/a" and then "/a/b"; starting at 1 skips
    // the empty text before the root.
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also returned for a file of that name, so a final check confirms that the path is
    // a folder.
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::unique_ptr<GameOutputLog> GameOutputLog::Open(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    // A path without a folder, or one directly under "/", gets no log.
    if (slash == std::string::npos || slash == 0 || !MakeFolders(path.substr(0, slash))) return nullptr;
    // Appending: a game of an earlier start that still runs and writes here
    // adds at the end instead of writing over the new start's lines.
    UniqueFd writer(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOCTTY, 0600));
    if (!writer.Valid()) return nullptr;
    // A reader of its own, used only through pread and fstat, reads without moving the writer's
    // offset.
    UniqueFd reader(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!reader.Valid()) return nullptr;
    return std::unique_ptr<GameOutputLog>(new GameOutputLog(std::move(writer), std::move(reader)));
}

void GameOutputLog::PassOn(int fd)
{
    struct stat st;
    if (::fstat(reader_.Get(), &st) != 0) return;
    // Emptied by a later start: from its beginning.
    if (st.st_size < passedOn_) passedOn_ = 0;
    char buffer[16384];
    while (passedOn_ < st.st_size) {
        const ssize_t n = ::pread(reader_.Get(), buffer, sizeof buffer, passedOn_);
        if (n < 0 && errno == EINTR) continue;
        // A zero read (the file shrank after the fstat) or an error stops the copy until the next
        // call.
        if (n <= 0) return;
        // Counted before the write, so bytes that could not be written are not sent again.
        passedOn_ += n;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(fd, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;  // nobody reads the launcher's own output: the log still has it
            done += w;
        }
    }
}

std::string GameOutputLog::Tail(std::size_t bytes) const
{
    struct stat st;
    if (::fstat(reader_.Get(), &st) != 0 || st.st_size <= 0) return {};
    const auto size = static_cast<std::size_t>(st.st_size);
    // For example, a 1000-byte file with bytes 300 gives from 700.
    const std::size_t from = size > bytes ? size - bytes : 0;
    std::string text(size - from, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::pread(reader_.Get(), text.data() + got, text.size() - got, static_cast<off_t>(from + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    const auto lineEnd = text.find('\n');
    if (from > 0 && lineEnd != std::string::npos) text.erase(0, lineEnd + 1);
    return text;
}

std::string GameOutputLogPath(const std::string& folderName, const std::string& home, const std::string& xdgStateHome)
{
    // A relative $XDG_STATE_HOME is ignored; trailing "/" are cut but a lone "/" is kept, so home
    // "/home/u" gives "/home/u/.local/state/<folderName>/game.log".
    std::string state = !xdgStateHome.empty() && xdgStateHome.front() == '/' ? xdgStateHome : home + "/.local/state";
    while (state.size() > 1 && state.back() == '/') state.pop_back();
    return state + "/" + folderName + "/game.log";
}

}  // namespace platform::linux_os
