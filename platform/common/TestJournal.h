// The journal that end-to-end tests read to see what the window system did
// without scraping the screen: message boxes, titles, captions, the window
// being shown and first painted, and the end of the message loop.
//
// Written only where the program entry of a test build (the CMake option
// TOLV_TEST_JOURNAL) wraps the window system in a JournalingWindowSystem, and
// only when the environment variable TOLVENDRIK_TEST_JOURNAL names a file.
// One line per event, fields separated by tabs; a tab, line break, carriage
// return or backslash inside a field is written as \t, \n, \r or \\.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

class TestJournal {
public:
    // Appends one line: the event's name, then its fields. Nothing when the
    // environment names no file or the file cannot be written.
    static void Write(std::initializer_list<std::string_view> fields);
    // The line for these fields, with its line break.
    static std::string FormatLine(std::initializer_list<std::string_view> fields);

private:
    // Opened, appended and closed for every line, in a single write at the
    // end of the file: a killed process leaves only whole lines, and two
    // copies of the program writing to one journal (the single-instance
    // tests) do not cut into each other's lines. Each system does this in
    // its own way.
    static void AppendToFile(const char* path, const std::string& line);
};

}  // namespace platform
