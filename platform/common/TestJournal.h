// The journal that end-to-end tests read to see what the window system did
// without scraping the screen: message boxes, titles, captions, the window
// being shown and the end of the message loop.
//
// Written only by builds with the CMake option TOLV_TEST_JOURNAL, and only
// when the environment variable TOLVENDRIK_TEST_JOURNAL names a file. One
// line per event, fields separated by tabs; a tab, line break, carriage
// return or backslash inside a field is written as \t, \n, \r or \\. Each
// system appends the lines to the file in its own way.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// The line for these fields (the event's name first), with its line break.
std::string TestJournalLine(std::initializer_list<std::string_view> fields);

// The journal file named by the environment, or null when there is none.
const char* TestJournalPath();

}  // namespace platform
