// Letter case as names in files and on the command line are compared: only
// 'A'..'Z' and 'a'..'z' are folded, whatever the locale says. The names the
// launcher compares (INI sections, version keys, file names, form keywords,
// address schemes) are compared this way by the systems it imitates, and a
// locale must not turn a byte of a UTF-8 sequence into another.
#pragma once

#include <string>
#include <string_view>

namespace platform::ascii {

constexpr char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// The same for one UTF-16 unit (names stored in Windows resources).
constexpr char16_t ToLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

inline std::string ToUpper(std::string text)
{
    for (char& c : text) c = ToUpper(c);
    return text;
}

inline std::string ToLower(std::string text)
{
    for (char& c : text) c = ToLower(c);
    return text;
}

// Any code unit (bytes, or UTF-16 units of a Unicode file): only the ASCII
// letters fold.
template <typename Unit>
constexpr Unit ToUpperUnit(Unit c)
{
    return (c >= Unit('a') && c <= Unit('z')) ? static_cast<Unit>(c - Unit('a') + Unit('A')) : c;
}

template <typename Unit>
constexpr bool EqualIgnoringCase(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ToUpperUnit(a[i]) != ToUpperUnit(b[i])) return false;
    return true;
}

constexpr bool EqualIgnoringCase(std::string_view a, std::string_view b) { return EqualIgnoringCase<char>(a, b); }

}  // namespace platform::ascii
