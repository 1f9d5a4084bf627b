// The capital of a letter, as the wordmark and the emblem draw a server's
// name. One rule for the artwork generator, which draws the capitals, and the
// brand tool, which checks before anything is painted that the font has
// them. The rule is the language-neutral one of Unicode's simple case
// mapping for the alphabets a name can come in (Latin, with its Western,
// Central European and Turkish letters, Greek and Cyrillic): "ş" is "Ş",
// the dotless "ı" is "I" and the dotted "i" is "I" too ("Ağrı Dağı" is
// "AĞRI DAĞI"); a letter without a capital of its own (ß, ĸ, ŉ) stays as it
// is, so a name never changes its length.
#pragma once

#include <string>
#include <string_view>

namespace artwork {

constexpr char32_t CapitalOf(char32_t c)
{
    if (c >= U'a' && c <= U'z') return c - 0x20;
    // Latin-1: à..þ except the division sign; ÿ's capital lives in Latin Extended-A.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c == 0xB5) return 0x39C;  // the micro sign is a Greek mu
    // Latin Extended-A pairs capital and small letter side by side: capitals
    // on even places up to U+0137 and from U+014A to U+0177, on odd places
    // from U+0139 to U+0148 and from U+0179 to U+017E.
    if (c == 0x131) return U'I';
    if (c == 0x17F) return U'S';  // the long s
    if ((c >= 0x100 && c <= 0x137 && c != 0x130) || (c >= 0x14A && c <= 0x177))
        return (c & 1) ? c - 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
    if (c == 0x192) return 0x191;                                  // ƒ
    if (c == 0x219 || c == 0x21B) return c - 1;                    // ș ț
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return c - 0x20;  // α..ω, ϊ, ϋ
    if (c == 0x3C2) return 0x3A3;                                  // final sigma
    if (c >= 0x3AC && c <= 0x3CE) {                                // Greek letters with a tonos
        switch (c) {
        case 0x3AC: return 0x386;
        case 0x3AD: return 0x388;
        case 0x3AE: return 0x389;
        case 0x3AF: return 0x38A;
        case 0x3CC: return 0x38C;
        case 0x3CD: return 0x38E;
        case 0x3CE: return 0x38F;
        default: break;
        }
    }
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // а..я
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;  // ѐ..џ
    return c;
}

inline std::u32string Capitals(std::u32string_view text)
{
    std::u32string out(text);
    for (char32_t& c : out) c = CapitalOf(c);
    return out;
}

}  // namespace artwork
