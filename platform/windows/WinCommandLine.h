// The arguments of a Windows command line: what follows its first word, the
// program, without the blanks between. The program's word is split off as
// the system's own start-up code does it: up to the closing quote when it
// starts with one (a program path holds no quotes), else up to the first
// blank. The arguments stay one text, as the program was given them, so
// that a copy started with them reads them exactly as this one did.
#pragma once

#include <string>
#include <string_view>

namespace platform::windows {

template <typename Char>
std::basic_string<Char> ArgumentsOf(std::basic_string_view<Char> commandLine)
{
    constexpr Char kQuote = '"';
    constexpr Char kBlanks[] = {' ', '\t', 0};
    std::size_t at = 0;
    if (!commandLine.empty() && commandLine[0] == kQuote) {
        const std::size_t close = commandLine.find(kQuote, 1);
        at = close == std::basic_string_view<Char>::npos ? commandLine.size() : close + 1;
    } else {
        at = commandLine.find_first_of(kBlanks);
        if (at == std::basic_string_view<Char>::npos) at = commandLine.size();
    }
    at = commandLine.find_first_not_of(kBlanks, at);
    if (at == std::basic_string_view<Char>::npos) return {};
    return std::basic_string<Char>(commandLine.substr(at));
}

}  // namespace platform::windows
