// Small text routines of the launcher core.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// Every occurrence of `oldPart` replaced by `newPart`, left to right, without
// overlaps; the inserted texts are not searched again. An empty `oldPart`
// finds nothing.
std::string ReplaceAll(std::string_view text, std::string_view oldPart, std::string_view newPart);

// The text without its blanks, carriage returns and line feeds. Tabs and all
// other characters stay.
std::string StripBlanks(std::string_view text);

// Index of the first item equal to `text` when only the letters a-z are
// folded onto A-Z, or -1.
std::int32_t IndexOfText(std::string_view text, std::span<const std::string_view> items);

// The words of a command setting: split on blanks and tabs; a pair of double
// quotes groups what it holds, blanks included, into the word it stands in
// (`"my tool"x` is one word, `""` an empty one); a quote left open runs to
// the end. Nothing else is special, backslashes included.
std::vector<std::string> SplitCommandWords(std::string_view text);

}  // namespace launcher
