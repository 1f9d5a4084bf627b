// The file-name part of a name: how a server's name appears in the names of
// files, archives, desktop entries, application ids and system objects.
// One rule for the program, the brand tool and the release script alike, so
// that "Şölen" is "solen" wherever it shows: letters with an ASCII base are
// folded to it in lower case ("Ş" is "s", "ß" is "ss", "Æ" is "ae"), digits
// stay, and every run of anything else (blanks, punctuation, letters of other
// alphabets, bytes that are not UTF-8) becomes one "-", never at either end.
// A name with nothing left gives kFileNamePartOfNothing, never an empty text.
#pragma once

#include <string>
#include <string_view>

#include "platform/common/Utf8.h"

namespace platform {

inline constexpr std::string_view kFileNamePartOfNothing = "server";

// The ASCII base of one letter in lower case, or an empty text when it has
// none. Covers the Latin letters of the Windows code pages and Latin
// Extended-A, where every European server name comes from.
constexpr std::string_view AsciiBaseOf(char32_t c)
{
    if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
    if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) {
        // A one-letter view into a table of all of them.
        constexpr std::string_view kPlain = "0123456789abcdefghijklmnopqrstuvwxyz";
        return c <= U'9' ? kPlain.substr(c - U'0', 1) : kPlain.substr(10 + (c - U'a'), 1);
    }
    // U+00C0..U+00FF, upper and lower case alike: "-" marks the two signs.
    constexpr std::string_view kLatin1[] = {
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
        "d", "n", "o", "o", "o", "o", "o",  "-", "o", "u", "u", "u", "u", "y", "th", "ss",
    };
    if (c >= 0xC0 && c <= 0xFF) {
        const std::string_view base = kLatin1[(c - 0xC0) % 32];
        if (c == 0xFF) return "y";
        return base == "-" ? std::string_view{} : base;
    }
    // Latin Extended-A, U+0100..U+017F: runs of one base letter.
    struct Run {
        char32_t last;
        std::string_view base;
    };
    constexpr Run kExtendedA[] = {
        {0x105, "a"}, {0x10D, "c"}, {0x111, "d"}, {0x11B, "e"}, {0x123, "g"}, {0x127, "h"},
        {0x131, "i"}, {0x133, "ij"}, {0x135, "j"}, {0x138, "k"}, {0x142, "l"}, {0x14B, "n"},
        {0x151, "o"}, {0x153, "oe"}, {0x159, "r"}, {0x161, "s"}, {0x167, "t"}, {0x173, "u"},
        {0x175, "w"}, {0x178, "y"}, {0x17E, "z"}, {0x17F, "s"},
    };
    if (c >= 0x100 && c <= 0x17F)
        for (const Run& run : kExtendedA)
            if (c <= run.last) return run.base;
    // The Romanian comma letters and the florin sign's letter.
    if (c == 0x218 || c == 0x219) return "s";
    if (c == 0x21A || c == 0x21B) return "t";
    if (c == 0x192) return "f";
    return {};
}

inline std::string FileNamePartOf(std::string_view name)
{
    std::string out;
    bool dash = false;
    for (char32_t c : utf8::Decode(name, [](unsigned char) { return U'\0'; })) {
        const std::string_view base = AsciiBaseOf(c);
        if (base.empty()) {
            dash = !out.empty();
            continue;
        }
        if (dash) out += '-';
        dash = false;
        out += base;
    }
    return out.empty() ? std::string(kFileNamePartOfNothing) : out;
}

}  // namespace platform
