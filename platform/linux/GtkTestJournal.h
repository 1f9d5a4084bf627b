// The journal that end-to-end tests read to see what the window system did
// without scraping the screen: message boxes, titles, captions, the window
// being shown and the end of the message loop.
//
// Only in builds with the CMake option TOLV_TEST_JOURNAL, and only when the
// environment variable TOLVENDRIK_TEST_JOURNAL names a file. One line per
// event, fields separated by tabs; a tab, line break, carriage return or
// backslash inside a field is written as \t, \n, \r or \\.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform::linux_gtk {

class GtkTestJournal {
public:
    // Appends one line: the event's name, then its fields.
    static void Write(std::initializer_list<std::string_view> fields);
    // The line for these fields, with its line break.
    static std::string FormatLine(std::initializer_list<std::string_view> fields);
    // Whether this build writes the journal at all.
    static bool CompiledIn();
};

}  // namespace platform::linux_gtk
