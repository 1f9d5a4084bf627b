#include "platform/common/FileNamePart.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    const char* part;
};

TEST(FileNamePartOf, FoldsLettersToTheirAsciiBaseAndJoinsTheRestWithOneDash)
{
    const Case cases[] = {
        {"Tolvendrik", "tolvendrik"},
        {"Eversong Vale", "eversong-vale"},
        // A leading non-ASCII letter once gave "-len".
        {"\xC5\x9E\xC3\xB6len", "solen"},  // Şölen
        // Dotless ı and ğ fold like their dotted and plain kin.
        {"A\xC4\x9Fr\xC4\xB1 Da\xC4\x9F\xC4\xB1", "agri-dagi"},  // Ağrı Dağı
        {"\xC4\xB0stanbul", "istanbul"},                          // İstanbul
        {"Stra\xC3\x9F" "e \xC3\x86sir \xC5\x92uvre", "strasse-aesir-oeuvre"},
        {"\xC3\x9Eingvellir \xC3\xBF", "thingvellir-y"},
        {"  Rock;Roll  ", "rock-roll"},
        {"--Good;--name;Evil--", "good-name-evil"},
        {"]==] 2.0", "2-0"},
        {"WoW 3.3.5a", "wow-3-3-5a"},
        // Letters without an ASCII base are separators; between two kept
        // parts they leave one dash, at the ends none.
        {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 2", "2"},          // Москва 2
        {"A \xE6\x9D\xB1\xE4\xBA\xAC B", "a-b"},                               // A 東京 B
        {"x\xC3\x97y\xC3\xB7z", "x-y-z"},                                      // × and ÷ are signs
        {"caf\xC3", "caf"},                                                    // cut UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(platform::FileNamePartOf(c.name), c.part) << c.name;
}

TEST(FileNamePartOf, IsNeverEmpty)
{
    for (const char* name : {"", "   ", "!!!", "\xE6\x9D\xB1\xE4\xBA\xAC", "\xFF\xFE"})
        EXPECT_EQ(platform::FileNamePartOf(name), platform::kFileNamePartOfNothing) << name;
}

}  // namespace
