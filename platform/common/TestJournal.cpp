/*
 * Builds and appends journal lines: FormatLine escapes each field and joins the fields with tabs,
 * and Write, only when the environment names a file, hands the finished line to AppendToFile as
 * one piece.
 */
#include "platform/common/TestJournal.h"

#include <cstdlib>

namespace platform {

namespace {

void AppendEscaped(std::string& line, std::string_view field)
{
    // Escaping the backslash itself keeps a literal backslash followed by t apart from an escaped
    // tab, so a reader can undo the escapes without ambiguity.
    for (char c : field) {
        switch (c) {
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        case '\\': line += "\\\\"; break;
        default: line += c;
        }
    }
}

// The journal file named by the environment, or null when there is none.
const char* JournalPath()
{
    const char* path = std::getenv("TOLVENDRIK_TEST_JOURNAL");
    // An empty variable counts as unset, so nothing is written.
    return (path == nullptr || *path == '\0') ? nullptr : path;
}

}  // namespace

std::string TestJournal::FormatLine(std::initializer_list<std::string_view> fields)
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

void TestJournal::Write(std::initializer_list<std::string_view> fields)
{
    const char* path = JournalPath();
    if (path == nullptr) return;
    AppendToFile(path, FormatLine(fields));
}

}  // namespace platform
