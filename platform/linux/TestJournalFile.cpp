// The test journal's file on Linux: one write(2) with O_APPEND.
#include "platform/common/TestJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void TestJournal::AppendToFile(const char* path, const std::string& line)
{
    // Without waiting: a pipe without a reader in the journal's place fails.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return;
    ssize_t written;
    do {
        written = ::write(fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    ::close(fd);
}

}  // namespace platform
