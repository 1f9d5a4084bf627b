/*
 * These table-driven tests pin down the text helpers that the launcher uses for titles, settings
 * and command lines. Each case gives an input and the exact expected output, and a failure prints
 * the input next to it. The cases cover matching rules, letter case, empty input, embedded NUL and
 * quote grouping.
 */
#include "launcher/TextRoutines.h"

#include <array>
#include <gtest/gtest.h>

#include "launcher/StartupSequence.h"

namespace launcher {
namespace {

struct ReplaceCase {
    const char* text;
    const char* oldPart;
    const char* newPart;
    const char* expected;
};

TEST(ReplaceAll, ReplacesLeftToRightWithoutRescanningInsertedText)
{
    // Scanning resumes after each replacement: in "aaa", "aa" matches at 0 and becomes "b", then
    // the lone "a" at 2 is left, giving "ba"; in ",," each comma becomes ",," without being
    // searched again, giving four.
    const ReplaceCase cases[] = {
        {"1, 2, 3, 45", ",", ".", "1. 2. 3. 45"},
        {"aaa", "aa", "b", "ba"},    // no overlaps, left to right
        {"abc", "b", "bb", "abbc"},  // inserted text is not searched again
        {"a,b", ",", "", "ab"},
        {"abc", "", "x", "abc"},  // an empty part finds nothing
        {"", ",", ".", ""},
        {"ABC", "b", "x", "ABC"},  // letter case counts
        {",,", ",", ",,", ",,,,"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.oldPart, c.newPart), c.expected) << c.text << " / " << c.oldPart;
}

TEST(StripBlanks, RemovesBlanksCarriageReturnsAndLineFeedsOnly)
{
    EXPECT_EQ(StripBlanks("1. 2. 3. 45"), "1.2.3.45");
    EXPECT_EQ(StripBlanks(" a\r\nb \t c\n"), "ab\tc");
    // The string is built with an explicit length of 3, so a NUL byte in the middle must survive
    // the stripping.
    EXPECT_EQ(StripBlanks(std::string("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(StripBlanks(""), "");
}

TEST(IndexOfText, FoldsOnlyAsciiLettersAndStopsAtTheFirstMatch)
{
    constexpr std::array<std::string_view, 4> items{"enGB", "enUS", "ENGB", "\xE9t\xE9"};
    EXPECT_EQ(IndexOfText("enGB", items), 0);
    // "ENGB" matches "enGB" at index 0 before its exact twin at index 2, so the first match in the
    // list wins.
    EXPECT_EQ(IndexOfText("ENGB", items), 0);  // first match wins
    EXPECT_EQ(IndexOfText("enus", items), 1);
    // Only ASCII letters are folded, so these non-ASCII bytes must match exactly; the next line
    // matches item 3 that way.
    EXPECT_EQ(IndexOfText("\xC9T\xC9", items), -1);  // accented letters are not folded
    EXPECT_EQ(IndexOfText("\xE9T\xE9", items), 3);
    // The search text is not trimmed, so a trailing blank prevents a match.
    EXPECT_EQ(IndexOfText("enGB ", items), -1);
    EXPECT_EQ(IndexOfText("", items), -1);
}

TEST(ComposeTitle, JoinsTitleAndCleanedVersionWithOneBlank)
{
    struct Case {
        const char* title;
        const char* version;
        const char* expected;
    } cases[] = {
        {"Tolvendrik", "1, 2, 3, 45", "Tolvendrik 1.2.3.45"},
        {"Tolvendrik", "1.2.3.45", "Tolvendrik 1.2.3.45"},
        {"Tolvendrik", "1,2", "Tolvendrik 1.2"},
        {"Tolvendrik", "", "Tolvendrik "},                    // no version resource
        {"Tolvendrik", "3.\t3.5\r\n", "Tolvendrik 3.\t3.5"},  // tabs stay
        {"", "3, 3", " 3.3"},                                 // an empty launcher title
    };
    for (const auto& c : cases) EXPECT_EQ(ComposeTitle(c.title, c.version), c.expected) << c.version;
}

TEST(SplitCommandWords, SplitsOnBlanksAndGroupsWithDoubleQuotes)
{
    using Words = std::vector<std::string>;
    struct Case {
        const char* text;
        Words expected;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"gamemoderun", {"gamemoderun"}},
        {"  gamemoderun   mangohud\t-x ", {"gamemoderun", "mangohud", "-x"}},
        {"env \"MY VAR=a b\"", {"env", "MY VAR=a b"}},
        {"\"/opt/my tools/run\" --flag", {"/opt/my tools/run", "--flag"}},
        {"--name=\"two words\"x y", {"--name=two wordsx", "y"}},                 // quotes group inside a word
        {"a \"\" b", {"a", "", "b"}},                                            // an empty pair is an empty word
        {"a \"b c", {"a", "b c"}},                                               // an open quote runs to the end
        {"C:\\Games\\ 'single quoted'", {"C:\\Games\\", "'single", "quoted'"}},  // nothing else is special
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandWords(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace launcher
