#include "platform/windows/WinTestJournal.h"

#include <windows.h>

#include <cstdlib>

#include "platform/windows/WinHandle.h"

namespace platform::windows {

namespace {

void AppendEscaped(std::string& line, std::string_view field)
{
    for (char c : field) {
        switch (c) {
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        case '\\':
            line += "\\\\";
            break;
        default:
            line += c;
        }
    }
}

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
    std::string line;
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) line += '\t';
        first = false;
        AppendEscaped(line, field);
    }
    line += '\n';
    return line;
}

void WinTestJournal::Write([[maybe_unused]] std::initializer_list<std::string_view> fields)
{
#if TOLV_TEST_JOURNAL
    const char* path = std::getenv("TOLVENDRIK_TEST_JOURNAL");
    if (path == nullptr || *path == '\0') return;
    AppendToFile(path, FormatLine(fields));
#endif
}

}  // namespace platform::windows
