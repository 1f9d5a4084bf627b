// How the launcher's 8-bit texts (its title above all) become characters, in
// one place for every part that shows them: the window's label, the title
// bar, the taskbar and the desktop entry on Linux, and every text the
// Windows program hands the system (platform/windows/WinText.h, where
// settings saved in the ANSI code page are already UTF-8). Settings files are
// written in UTF-8 today and in Windows' Turkish code page by older tools, and
// a hand-edited file may hold both; so each character is read on its own:
// a well-formed UTF-8 sequence as UTF-8, any other byte in code page 1254.
#pragma once

#include <string>
#include <string_view>

#include "platform/common/Utf8.h"

namespace platform::text {

namespace detail {

// Code page 1252 from 0x80 to 0x9F; 0 marks the bytes the page leaves unused.
inline constexpr char32_t kWindows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace detail

// The character of one byte in a Windows code page (1252 Western or 1254
// Turkish; the two differ only in six letters and the two Z-carons). A byte
// the page leaves unused is U+FFFD.
constexpr char32_t DecodeWindowsByte(unsigned char byte, int codePage)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        char32_t c = detail::kWindows1252High[byte - 0x80];
        // Code page 1254 leaves out the two Z-carons.
        if (codePage == 1254 && (byte == 0x8E || byte == 0x9E)) c = 0;
        return c ? c : 0xFFFD;
    }
    if (codePage == 1254) {
        switch (byte) {
        case 0xD0: return 0x011E;  // Ğ
        case 0xDD: return 0x0130;  // İ
        case 0xDE: return 0x015E;  // Ş
        case 0xF0: return 0x011F;  // ğ
        case 0xFD: return 0x0131;  // ı
        case 0xFE: return 0x015F;  // ş
        default: break;
        }
    }
    return byte;
}

// The characters of a launcher text: UTF-8 where it is well-formed, code
// page 1254 byte by byte where it is not.
inline std::u32string DecodeLauncherText(std::string_view text)
{
    return utf8::Decode(text, [](unsigned char byte) { return DecodeWindowsByte(byte, 1254); });
}

}  // namespace platform::text
