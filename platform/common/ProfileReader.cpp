#include "platform/common/ProfileReader.h"

#include <cstdio>
#include <memory>

#include "platform/common/AsciiCase.h"

namespace platform::ini {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Names are compared with only 'a'..'z' folded, whatever the locale says.
bool SameName(std::string_view a, std::string_view b) { return ascii::EqualIgnoringCase(a, b); }

std::string_view Unquoted(std::string_view value)
{
    if (value.size() < 2) return value;
    const char first = value.front();
    if ((first == '"' || first == '\'') && value.back() == first) return value.substr(1, value.size() - 2);
    return value;
}

std::string Limited(std::string_view value) { return std::string(value.substr(0, kMaxValueLength)); }

// Windows strips the fallback's trailing blanks before handing it back.
std::string FallbackValue(std::string_view fallback)
{
    while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
    return Limited(fallback);
}

// The next line of `text` from `pos`, without its LF or CR LF.
std::string_view NextLine(std::string_view text, std::size_t& pos)
{
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// A "[name]" line gives the name between the bracket and the last ']' of the
// line. A '[' without a closing bracket does not start a section.
bool IsSectionHeader(std::string_view line, std::string_view& name)
{
    if (line.empty() || line.front() != '[') return false;
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos) return false;
    name = Trimmed(line.substr(1, close - 1));
    return true;
}

// The launcher may start the game while a settings file is open; on POSIX
// systems the descriptor must not pass to it ("e": close on exec).
#ifdef _WIN32
constexpr const char* kReadMode = "rb";
#else
constexpr const char* kReadMode = "rbe";
#endif

// The whole file, if it can be read and is not larger than the limit.
bool ReadWholeFile(const std::string& path, std::string& text)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), kReadMode), &std::fclose);
    if (!file) return false;
    char chunk[16384];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        if (text.size() + n > kMaxProfileFileSize) return false;
        text.append(chunk, n);
    }
    return !std::ferror(file.get());
}

}  // namespace

std::string FindProfileString(std::string_view text, std::string_view section, std::string_view key,
                              std::string_view fallback)
{
    bool inSection = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::string_view line = Trimmed(NextLine(text, pos));
        if (line.empty() || line.front() == ';') continue;
        std::string_view name;
        if (IsSectionHeader(line, name)) {
            // Only the first section of the name is searched.
            if (inSection) break;
            inSection = SameName(name, section);
            continue;
        }
        if (!inSection) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (!SameName(Trimmed(line.substr(0, equals)), key)) continue;
        return Limited(Unquoted(Trimmed(line.substr(equals + 1))));
    }
    return FallbackValue(fallback);
}

std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback)
{
    std::string text;
    if (!ReadWholeFile(path, text)) return FallbackValue(fallback);
    return FindProfileString(text, section, key, fallback);
}

}  // namespace platform::ini
