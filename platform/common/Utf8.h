// UTF-8, the launcher's text encoding on Linux, read and written the same way
// everywhere. Well-formed means the standard's strict form: no overlong
// sequences, no surrogates, nothing past U+10FFFF. What a byte that does not
// start a well-formed sequence stands for differs between the callers (a
// Windows code page for settings saved the old way, Latin-1 for names in a
// resource), so each decoder of a whole text names its own fallback.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::utf8 {

// One well-formed sequence at the start of `text`: its length in bytes (1 to
// 4) with the character in `code`; 0 when the bytes there are not one.
constexpr std::size_t DecodeOne(std::string_view text, char32_t& code)
{
    if (text.empty()) return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return 0;
    code = value;
    return length;
}

// The characters of a whole text; a byte that does not start a well-formed
// sequence becomes `fallback(byte)` and the decoding goes on after it.
template <class Fallback>
std::u32string Decode(std::string_view text, Fallback fallback)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t used = DecodeOne(text.substr(at), code);
        if (used == 0) {
            out.push_back(fallback(static_cast<unsigned char>(text[at])));
            ++at;
        } else {
            out.push_back(code);
            at += used;
        }
    }
    return out;
}

// Decoding for texts this project writes itself (the artwork's names and
// scripts), which are UTF-8 by construction: a lead byte is taken at its
// word without checking what follows, and only a stray continuation byte
// shows as U+FFFD.
inline std::u32string DecodeTrusted(std::string_view text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t code = lead;
        if (lead >= 0xF0) {
            extra = 3, code = lead & 0x07;
        } else if (lead >= 0xE0) {
            extra = 2, code = lead & 0x0F;
        } else if (lead >= 0xC0) {
            extra = 1, code = lead & 0x1F;
        } else if (lead >= 0x80) {
            code = U'\uFFFD';
        }
        ++i;
        for (int k = 0; k < extra && i < text.size(); ++k, ++i)
            code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        out.push_back(code);
    }
    return out;
}

// Appends one character (at most U+10FFFF) in UTF-8.
inline void Append(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

inline std::string Encode(std::u32string_view text)
{
    std::string out;
    for (char32_t code : text) Append(out, code);
    return out;
}

}  // namespace platform::utf8
