// Titles as a settings file may give them, and the characters they stand
// for: what the window's label draws, and what the title bar and the
// taskbar must show as well. One table for the tests of each.
#pragma once

#include <string>
#include <vector>

namespace platform::testing {

struct TitleText {
    const char* what;
    std::string bytes;
    std::u32string shown;
};

inline const std::vector<TitleText> kTitleTexts = {
    {"ASCII", "World of Warcraft 3.3.5.12340", U"World of Warcraft 3.3.5.12340"},
    {"UTF-8", "T\xC3\xBCrk\xC3\xBC \xC4\xB0zmir", U"Türkü İzmir"},
    {"code page 1254", "T\xFCrk\xFC \xDDzmir Da\xF0", U"Türkü İzmir Dağ"},
    {"UTF-8, then a 1254 byte", "T\xC3\xBCrk\xFC", U"Türkü"},
    {"a 1254 byte, then UTF-8", "\xDDzmir \xC5\x9F", U"İzmir ş"},
    {"a UTF-8 sequence cut short", "Tolvendrik \xC3", U"Tolvendrik Ã"},
    {"a byte 1254 leaves unused", "a\x81z", U"a\uFFFDz"},
};

}  // namespace platform::testing
