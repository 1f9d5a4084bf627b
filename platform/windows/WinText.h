// The launcher's texts are UTF-8 on every system; Windows names files,
// processes, windows and registry values in UTF-16. These are the two
// conversions at that edge, and the one that reads a settings file saved in
// the ANSI code page. Header-only, so that the shared readers
// (platform/common) can open paths the same way when built for Windows.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/common/LauncherText.h"
#include "platform/common/Utf8.h"

namespace platform::windows {

// UTF-8 to UTF-16 for the system's wide calls. A byte that is not part of
// well-formed UTF-8 reads as in every other place that shows the launcher's
// texts (LauncherText.h): in code page 1254, the page of the brand's name
// built into the program.
inline std::wstring WideFromUtf8(std::string_view text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (const char32_t code : text::DecodeLauncherText(text)) {
        if (code < 0x10000) {
            wide += static_cast<wchar_t>(code);
        } else {
            wide += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return wide;
}

// UTF-16 from the system to UTF-8. A lone surrogate (a file name NTFS
// allows, no character) becomes U+FFFD.
inline std::string Utf8FromWide(std::wstring_view wide)
{
    if (wide.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                           nullptr);
    if (size <= 0) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

// A text that is UTF-8 where it is well-formed and in a code page elsewhere
// (a settings file saved in the ANSI code page, or edited by hand in both),
// as UTF-8. Each maximal run of bytes that are not UTF-8 is decoded as a
// whole, never byte by byte: in a double-byte code page (932) a character
// is a lead byte and a trail byte, and the trail byte may be ASCII.
inline std::string Utf8FromMixedText(std::string_view text, UINT codePage = CP_ACP)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t code = 0;
        std::size_t used = utf8::DecodeOne(text.substr(at), code);
        if (used > 0 && code >= 0x80) {
            out.append(text.substr(at, used));
            at += used;
            continue;
        }
        // ASCII stays where it stands alone; inside a run of code page
        // bytes it may be the second half of a character, so the run goes
        // on over ASCII until the next well-formed multi-byte sequence.
        if (used == 1) {
            out += text[at++];
            continue;
        }
        const std::size_t start = at;
        while (at < text.size()) {
            used = utf8::DecodeOne(text.substr(at), code);
            if (used > 1) break;
            ++at;
        }
        const std::string_view run = text.substr(start, at - start);
        const int units = ::MultiByteToWideChar(codePage, 0, run.data(), static_cast<int>(run.size()), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
        if (units > 0) ::MultiByteToWideChar(codePage, 0, run.data(), static_cast<int>(run.size()), wide.data(), units);
        out += Utf8FromWide(wide);
    }
    return out;
}

}  // namespace platform::windows
