#include "platform/common/ProfileReader.h"

#include <cstdint>
#include <optional>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <cstdio>
#include <memory>

#include "platform/windows/WinText.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "platform/common/AsciiCase.h"

namespace platform::ini {

namespace {

// The text of a file: 8-bit units taken as they are, or UTF-16 units.
template <typename Unit>
using Text = std::basic_string_view<Unit>;

template <typename Unit>
unsigned Code(Unit u)
{
    if constexpr (sizeof(Unit) == 1)
        return static_cast<unsigned char>(u);
    else
        return static_cast<unsigned>(u);
}

bool IsLineEnd(unsigned c) { return c == '\n' || c == '\r'; }
bool IsBlank(unsigned c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == ' '; }

template <typename Unit>
Text<Unit> Trimmed(Text<Unit> s)
{
    while (!s.empty() && IsBlank(Code(s.front()))) s.remove_prefix(1);
    while (!s.empty() && IsBlank(Code(s.back()))) s.remove_suffix(1);
    return s;
}

// Names and values are zero-terminated texts to the system.
template <typename Unit>
Text<Unit> UpToNul(Text<Unit> s)
{
    const std::size_t nul = s.find(Unit(0));
    return nul == Text<Unit>::npos ? s : s.substr(0, nul);
}

// Names are compared with only 'a'..'z' folded, whatever the locale says.
template <typename Unit>
bool SameName(Text<Unit> a, Text<Unit> b)
{
    return ascii::EqualIgnoringCase(a, b);
}

// A value as the system copies it into the launcher's buffer: quotes taken
// off a value that starts and ends with the same one, then cut to the room.
// The system drops the closing quote by shortening what it copied, so when
// that quote lies just beyond the room, the last copied character goes.
template <typename Unit>
std::basic_string<Unit> Copied(Text<Unit> value)
{
    value = UpToNul(value);
    bool quoted = false;
    if (value.size() >= 2 && (value.front() == Unit('"') || value.front() == Unit('\'')) &&
        value.back() == value.front()) {
        quoted = true;
        value.remove_prefix(1);
    }
    std::basic_string<Unit> copied(value.substr(0, kMaxValueLength));
    if (quoted && value.size() <= kValueBufferSize) copied.pop_back();
    return copied;
}

// Where a key was found: its value, or none for a line without '='.
template <typename Unit>
struct Found {
    std::optional<Text<Unit>> value;
};

template <typename Unit>
std::optional<Found<Unit>> FindKey(Text<Unit> text, Text<Unit> section, Text<Unit> key)
{
    // Lines before any section header belong to the section without a name.
    bool inSection = section.empty();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        while (pos < text.size() && !IsLineEnd(Code(text[pos]))) ++pos;
        const Text<Unit> line = Trimmed(text.substr(start, pos - start));
        while (pos < text.size() && IsBlank(Code(text[pos]))) ++pos;
        if (line.empty()) continue;

        if (line.front() == Unit('[')) {
            const std::size_t close = line.rfind(Unit(']'));
            if (close != Text<Unit>::npos) {
                // Only the first section of the name is searched.
                if (inSection) return std::nullopt;
                inSection = SameName(UpToNul(Trimmed(line.substr(1, close - 1))), section);
                continue;
            }
        }
        if (!inSection) continue;
        const std::size_t equals = line.find(Unit('='));
        const Text<Unit> name = Trimmed(line.substr(0, equals));
        if (!SameName(UpToNul(name), key)) continue;
        if (equals == Text<Unit>::npos) return Found<Unit>{};
        return Found<Unit>{Trimmed(line.substr(equals + 1))};
    }
    return std::nullopt;
}

// --- Encodings --------------------------------------------------------------

constexpr char16_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, std::uint32_t cp)
{
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

// Malformed sequences become U+FFFD, one for each byte that starts none.
std::u16string Utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        std::size_t length = 0;
        std::uint32_t cp = 0, min = 0;
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        if ((b & 0xE0) == 0xC0)
            length = 2, cp = b & 0x1F, min = 0x80;
        else if ((b & 0xF0) == 0xE0)
            length = 3, cp = b & 0x0F, min = 0x800;
        else if ((b & 0xF8) == 0xF0)
            length = 4, cp = b & 0x07, min = 0x10000;
        bool valid = length != 0 && i + length <= s.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (valid && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
        if (!valid) {
            out += kReplacement;
            ++i;
            continue;
        }
        AppendUtf16(out, cp);
        i += length;
    }
    return out;
}

void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A surrogate without its partner (a value may be cut between the two)
// becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// A trailing odd byte is no character and is left out.
std::u16string Utf16Units(std::string_view bytes, bool bigEndian)
{
    std::u16string out(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned char a = static_cast<unsigned char>(bytes[2 * i]);
        const unsigned char b = static_cast<unsigned char>(bytes[2 * i + 1]);
        out[i] = static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    return out;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

ProfileValue FallbackValue(std::string_view fallback)
{
    // The system strips trailing blanks, but never the first character.
    while (fallback.size() > 1 && fallback.back() == ' ') fallback.remove_suffix(1);
    return {Copied(fallback), ProfileSource::Fallback};
}

ProfileValue FindIn8BitText(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view fallback)
{
    const auto found = FindKey<char>(text, Trimmed(section), Trimmed(key));
    if (!found || !found->value) return FallbackValue(fallback);
    return {Copied(*found->value), ProfileSource::FileBytes};
}

ProfileValue FindInUtf16Text(std::u16string_view text, std::string_view section, std::string_view key,
                             std::string_view fallback)
{
    const std::u16string wideSection = Utf8ToUtf16(Trimmed(section));
    const std::u16string wideKey = Utf8ToUtf16(Trimmed(key));
    const auto found = FindKey<char16_t>(text, wideSection, wideKey);
    if (!found || !found->value) return FallbackValue(fallback);
    return {Utf16ToUtf8(Copied(*found->value)), ProfileSource::Utf8};
}

// --- Files -------------------------------------------------------------------

#ifdef _WIN32
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    // The path is UTF-8, as every text of the launcher: the wide call opens
    // a folder of any name.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::_wfopen(windows::WideFromUtf8(path).c_str(), L"rb"),
                                                         &std::fclose);
    if (!file) return false;
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, n);
    return !std::ferror(file.get());
}
#else
// Opening a pipe or a device for reading can wait forever for a writer, so
// the file is opened without waiting and read only when it is a regular file.
// The launcher may start the game while the file is open: the descriptor must
// not pass to it.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        bytes.reserve(static_cast<std::size_t>(st.st_size));
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            bytes.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return ok;
}
#endif

}  // namespace

ProfileValue FindProfileValue(std::string_view bytes, std::string_view section, std::string_view key,
                              std::string_view fallback)
{
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark)
        return FindInUtf16Text(Utf8ToUtf16(bytes.substr(kUtf8Mark.size())), section, key, fallback);
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
        return FindInUtf16Text(Utf16Units(bytes.substr(2), false), section, key, fallback);
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF')
        return FindInUtf16Text(Utf16Units(bytes.substr(2), true), section, key, fallback);
    return FindIn8BitText(bytes, section, key, fallback);
}

std::string FindProfileString(std::string_view bytes, std::string_view section, std::string_view key,
                              std::string_view fallback)
{
    return FindProfileValue(bytes, section, key, fallback).text;
}

ProfileValue ReadProfileValue(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return FallbackValue(fallback);
    return FindProfileValue(bytes, section, key, fallback);
}

std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback)
{
    return ReadProfileValue(path, section, key, fallback).text;
}

}  // namespace platform::ini
