#include "platform/linux/GtkText.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "platform/common/Utf8.h"
#include "platform/common/tests/TitleTexts.h"

namespace {

using platform::linux_gtk::DisplayText;

struct TextCase {
    const char* name;
    std::string in;
    std::string out;
};

class DisplayTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(DisplayTextTest, GivesValidUtf8)
{
    const std::string shown = DisplayText(GetParam().in);
    EXPECT_EQ(shown, GetParam().out);
    EXPECT_TRUE(g_utf8_validate(shown.data(), static_cast<gssize>(shown.size()), nullptr));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DisplayTextTest,
    ::testing::Values(TextCase{"ascii", "World of Warcraft", "World of Warcraft"}, TextCase{"empty", "", ""},
                      TextCase{"utf8_kept", "Tolvendrik \xC4\x9Fi\xC5\x9F", "Tolvendrik \xC4\x9Fi\xC5\x9F"},
                      // Windows-1254: 0xF0 is g with breve, 0xFE s with cedilla,
                      // 0xDD capital I with dot.
                      TextCase{"turkish_code_page",
                               "Da\xF0 \xFE"
                               "ehir \xDDzmir",
                               "Da\xC4\x9F \xC5\x9F"
                               "ehir \xC4\xB0zmir"},
                      // 0x81 has no character in 1254: repaired, not dropped.
                      TextCase{"unmappable_byte", "a\x81z", "a\xEF\xBF\xBDz"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every text on its way to GTK reads as the window's label reads it.
TEST(DisplayText, ReadsTitlesAsTheLabelDoes)
{
    for (const auto& title : platform::testing::kTitleTexts)
        EXPECT_EQ(DisplayText(title.bytes), platform::utf8::Encode(title.shown)) << title.what;
}

}  // namespace
