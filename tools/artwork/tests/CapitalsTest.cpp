// The capitals the wordmark and the emblem draw, and that the brand tool
// asks the font for: every letter of a name in the launcher's code page has
// its capital, Turkish ones included.

#include <gtest/gtest.h>

#include <string>

#include "platform/common/Utf8.h"
#include "tools/artwork/Capitals.h"

namespace {

std::string CapitalsOf(const std::string& utf8)
{
    return platform::utf8::Encode(artwork::Capitals(platform::utf8::DecodeTrusted(utf8)));
}

TEST(Capitals, EveryLetterOfANameHasItsCapital)
{
    struct Case {
        const char* name;
        const char* capitals;
    };
    const Case cases[] = {
        {"Tolvendrik", "TOLVENDRIK"},
        // Turkish, by the language-neutral rule (a name does not say its
        // language): the dotless ı and the dotted i both give I.
        {"Ağrı Dağı", "AĞRI DAĞI"},
        {"Şölen", "ŞÖLEN"},
        {"çiğ şış", "ÇIĞ ŞIŞ"},
        // The rest of code page 1254's letters: Latin-1, and the ones beyond it.
        {"àéîõüýþ", "ÀÉÎÕÜÝÞ"},
        {"ÿšœƒ", "ŸŠŒƑ"},
        // Central European, Romanian, Greek and Cyrillic names.
        {"łódź ščř ăîșț", "ŁÓDŹ ŠČŘ ĂÎȘȚ"},
        {"σοφός άλς", "ΣΟΦΌΣ ΆΛΣ"},
        {"москва ёж", "МОСКВА ЁЖ"},
        // What has no capital of its own stays, so the name keeps its length.
        {"Straße ĸ ŉ", "STRAßE ĸ ŉ"},
        {"Rock;Roll ]==] 3.3.5a ÷", "ROCK;ROLL ]==] 3.3.5A ÷"},
        // Capitals stay capitals.
        {"İSTANBUL ĞÜŞÖÇ", "İSTANBUL ĞÜŞÖÇ"},
    };
    for (const Case& c : cases) EXPECT_EQ(CapitalsOf(c.name), c.capitals) << c.name;
}

}  // namespace
