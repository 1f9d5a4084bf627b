#include "platform/windows/WinTestJournal.h"

#include "platform/common/TestJournal.h"

#include <windows.h>


#include "platform/windows/WinHandle.h"

namespace platform::windows {

namespace {

#if TOLV_TEST_JOURNAL
// Opened, appended and closed for every line, in one write at the end of the
// file: two copies of the program writing to one journal (the single-instance
// tests) do not cut into each other's lines, and a killed copy leaves only
// whole lines.
void AppendToFile(const char* path, const std::string& line)
{
    WinHandle file(::CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    DWORD written = 0;
    ::WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}
#endif

}  // namespace

std::string WinTestJournal::FormatLine(std::initializer_list<std::string_view> fields)
{
    return TestJournalLine(fields);
}

void WinTestJournal::Write([[maybe_unused]] std::initializer_list<std::string_view> fields)
{
#if TOLV_TEST_JOURNAL
    const char* path = TestJournalPath();
    if (path == nullptr) return;
    AppendToFile(path, FormatLine(fields));
#endif
}

}  // namespace platform::windows
