/*
 * Text helpers for the launcher core: ASCII case folding backs IndexOfText, and each other routine
 * works alone on a view, returning a new string or list and leaving its input as it is.
 */
#include "launcher/TextRoutines.h"

namespace launcher {

namespace {

// Only the bytes a to z change; every other byte, those above 127 included, compares as it is.
char FoldAsciiLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameTextAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAsciiLetter(a[i]) != FoldAsciiLetter(b[i])) return false;
    return true;
}

}  // namespace

std::string ReplaceAll(std::string_view text, std::string_view oldPart, std::string_view newPart)
{
    if (oldPart.empty()) return std::string(text);
    std::string result;
    std::size_t start = 0;
    // The search resumes after the end of the last hit, so "aaa" with "aa" replaced by "b" gives
    // "ba", and "1, 0" with "," replaced by "." gives "1. 0".
    for (std::size_t hit = text.find(oldPart); hit != std::string_view::npos; hit = text.find(oldPart, start)) {
        result.append(text.substr(start, hit - start));
        result.append(newPart);
        start = hit + oldPart.size();
    }
    result.append(text.substr(start));
    return result;
}

std::string StripBlanks(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\r' && c != '\n') result += c;
    return result;
}

std::int32_t IndexOfText(std::string_view text, std::span<const std::string_view> items)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (SameTextAscii(text, items[i])) return static_cast<std::int32_t>(i);
    return -1;
}

std::vector<std::string> SplitCommandWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : text) {
        // A quote marks a word as begun even with nothing in it, so `""` yields one empty word and
        // `a "b c"d` yields "a" and "b cd".
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

}  // namespace launcher
