#include "platform/linux/GtkTestJournal.h"

#include "platform/common/TestJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::linux_gtk {

namespace {

#if TOLV_TEST_JOURNAL
// Opened, appended and closed for every line, in a single write: a killed
// process leaves only whole lines, and two copies of the program writing to
// one journal (the single-instance tests) do not cut into each other's lines.
void AppendToFile(const char* path, const std::string& line)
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
#endif

}  // namespace

std::string GtkTestJournal::FormatLine(std::initializer_list<std::string_view> fields)
{
    return TestJournalLine(fields);
}

bool GtkTestJournal::CompiledIn() { return TOLV_TEST_JOURNAL != 0; }

void GtkTestJournal::Write([[maybe_unused]] std::initializer_list<std::string_view> fields)
{
#if TOLV_TEST_JOURNAL
    const char* path = TestJournalPath();
    if (path == nullptr) return;
    AppendToFile(path, FormatLine(fields));
#endif
}

}  // namespace platform::linux_gtk
