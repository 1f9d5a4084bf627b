// Text: decoding the launcher's 8-bit texts, and the label's one line of
// text clipped at its box, with the ampersand rule and transparency.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "forms/Label.h"
#include "forms/TextDecoding.h"
#include "platform/common/tests/TitleTexts.h"

namespace forms {
namespace {

using testing::Rgb;

// Tests the text decoders DecodeUtf8, DecodeText and DecodeWindowsByte against tables of bytes and
// expected characters, then TLabel drawing on a 60 x 30 grey test form. The LabelTest fixture sets
// up a white, bold, transparent label of 40 x 16 at 5,5 with AutoSize off. Ink and Pixels repaint
// the form before reading its surface, so each check sees the effect of the latest setter. Pixel
// checks compare two renderings with each other or test the bounding box, so no glyph shape is
// fixed in the test.
TEST(TextDecoding, Utf8WithOldWindowsBytesAsTurkishCodePage)
{
    struct Case {
        const char* what;
        std::string text;
        std::u32string expected;
    };
    // Valid UTF-8 decodes as usual; anything else falls back byte by byte to code page 1254 as the
    // table shows: a lone 0x80 becomes €, a cut-short 0xC4 becomes Ä, the overlong pair gives two
    // characters rather than a slash, and the surrogate half keeps 0xED and 0xA0 as code points
    // while 0x80 becomes €.
    const Case cases[] = {
        {"ASCII", "Tolvendrik 3.3.5", U"Tolvendrik 3.3.5"},
        {"Turkish letters in UTF-8", "\xC4\x9F\xC4\x9E\xC4\xB1\xC4\xB0\xC5\x9F\xC5\x9E", U"ğĞıİşŞ"},
        {"three-byte sequence", "\xE2\x82\xAC", U"€"},
        {"four-byte sequence", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"code page 1254 bytes", "\xFE\xF0\xDD", U"şğİ"},
        {"lone continuation byte",
         "a\x80"
         "b",
         U"a€b"},
        {"sequence cut short", "\xC4", U"Ä"},
        {"overlong slash", "\xC0\xAF", U"À¯"},
        {"surrogate half", "\xED\xA0\x80", std::u32string{0xED, 0xA0, 0x20AC}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.what;
    }
}

#ifndef _WIN32
// The label reads each character on its own, as the title bar does
// (platform/linux/tests: the same titles on a real window). Windows draws
// the system's code page and leaves the title bar to the system.
TEST(TextDecoding, TitlesMixingUtf8AndCodePage1254ReadCharacterByCharacter)
{
    // The same title table is used by the platform tests, so the label and the title bar must
    // agree character for character.
    for (const auto& title : platform::testing::kTitleTexts)
        EXPECT_EQ(DecodeText(title.bytes), title.shown) << title.what;
}
#endif

TEST(TextDecoding, WindowsCodePagesDifferInTheTurkishLetters)
{
    struct Case {
        unsigned char byte;
        char32_t western, turkish;
    };
    // 0xD0, 0xDD, 0xDE, 0xF0, 0xFD and 0xFE differ between 1252 and 1254; 0x8E is Ž only in 1252,
    // and 0x81 gives 0xFFFD in both.
    const Case cases[] = {{'A', U'A', U'A'},  {0x80, U'€', U'€'}, {0x8E, U'Ž', 0xFFFD}, {0x81, 0xFFFD, 0xFFFD},
                          {0xD0, U'Ð', U'Ğ'}, {0xDD, U'Ý', U'İ'}, {0xDE, U'Þ', U'Ş'},   {0xF0, U'ð', U'ğ'},
                          {0xFD, U'ý', U'ı'}, {0xFE, U'þ', U'ş'}, {0xE9, U'é', U'é'}};
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeWindowsByte(c.byte, 1252), c.western) << int(c.byte);
        EXPECT_EQ(DecodeWindowsByte(c.byte, 1254), c.turkish) << int(c.byte);
    }
}

class LabelTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so app installs the window system before form exists
    // and is torn down after it.
    LabelTest() : form(60, 30)
    {
        // The label is created with the form as owner and the fixture never deletes it.
        label = new TLabel(&form);
        label->SetParent(&form);
        label->SetAutoSize(false);
        label->SetBounds(5, 5, 40, 16);
        label->Font().SetColor(clWhite);
        label->Font().SetHeight(-12);
        label->Font().SetStyle(fsBold);
        label->SetTransparent(true);
    }
    // The bounding box of the pixels that are not the form's grey.
    TRect Ink()
    {
        form.Repaint();
        // Each non-grey pixel widens the box by its own 1 x 1 rectangle; an all-grey form leaves
        // the box as {}.
        TRect box{};
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x)
                if (Rgb(form.Surface(), x, y) != 0x808080u) box = UnionRects(box, TRect{x, y, x + 1, y + 1});
        return box;
    }
    std::vector<std::uint32_t> Pixels()
    {
        form.Repaint();
        return form.Surface().Pixels();
    }

    testing::AppFixture app;
    testing::TestForm form;
    TLabel* label;
};

TEST_F(LabelTest, TextStartsAtTheTopLeftOfTheBoxAndIsCutAtItsEdges)
{
    label->SetCaption("Tolvendrik Tolvendrik Tolvendrik");
    const TRect ink = Ink();
    // The box spans x from 5 to 45, so ink ending at exactly 45 means the long caption ran to the
    // edge and was cut there.
    EXPECT_EQ(ink.right, 45) << "cut at the right edge, not wrapped";
    EXPECT_GE(ink.left, 5);
    EXPECT_LE(ink.left, 6);
    EXPECT_GE(ink.top, 5);
    // The box bottom is 5 + 16 = 21.
    EXPECT_LE(ink.bottom, 21);
    EXPECT_EQ(label->Width(), 40) << "the box does not grow";
}

TEST_F(LabelTest, OneLineOnly)
{
    label->SetBounds(5, 0, 40, 30);
    label->SetCaption("ab\r\ncd");
    const TRect ink = Ink();
    EXPECT_LT(ink.bottom, 16) << "nothing below the first line";
    label->SetCaption("abcd");
    // An ink box equal to that of "abcd" shows the CR LF drew nothing and did not start a new
    // line.
    EXPECT_EQ(Ink(), ink) << "line breaks draw nothing";
}

TEST_F(LabelTest, AmpersandUnderlinesTheNextCharacterAndTwoDrawOne)
{
    label->SetCaption("ab");
    const auto plain = Pixels();
    label->SetCaption("&ab");
    const auto accel = Pixels();
    EXPECT_NE(plain, accel) << "an underline appears";
    // The underline lies below the baseline under the first character only.
    TCanvas measure;
    measure.Font() = label->Font();
    const int aWidth = measure.TextWidth("a");
    int underlined = 0;
    // The surface is 60 pixels wide, so index i lies at column i % 60.
    for (int i = 0; i < 60 * 30; ++i)
        if (plain[i] != accel[i]) {
            const int x = i % 60;
            // The label starts at x 5, so the first character covers columns 5 to 5 + aWidth.
            EXPECT_LT(x, 5 + aWidth) << "only under the first character";
            ++underlined;
        }
    // The underline must cover almost the whole width of the first character.
    EXPECT_GE(underlined, aWidth - 1);

    label->SetCaption("a&&b");
    const auto doubled = Pixels();
    // With the rule off, "a&b" draws its ampersand as is, so matching "a&&b" drawn with the rule
    // on shows that "&&" draws one ampersand.
    label->SetShowAccelChar(false);
    label->SetCaption("a&b");
    EXPECT_EQ(Pixels(), doubled) << "\"&&\" draws one ampersand";
    label->SetCaption("a&&b");
    EXPECT_NE(Pixels(), doubled) << "without the rule both ampersands draw";
}

TEST_F(LabelTest, TransparentLetsTheParentShowOtherwiseTheBoxIsFilled)
{
    label->SetCaption("x");
    label->SetColor(clRed);
    label->SetTransparent(false);
    form.Repaint();
    // 44,20 is the last pixel inside the box (5 + 40 - 1, 5 + 16 - 1), and 45,21 is the first one
    // outside it.
    EXPECT_EQ(Rgb(form.Surface(), 44, 20), 0xFF0000u) << "box filled with the label's colour";
    EXPECT_EQ(Rgb(form.Surface(), 45, 21), 0x808080u);
    label->SetTransparent(true);
    form.Repaint();
    EXPECT_EQ(Rgb(form.Surface(), 44, 20), 0x808080u);
}

TEST_F(LabelTest, TurkishLettersHaveTheirOwnGlyphs)
{
    // "?" is the reference rendering; each Turkish letter must draw something different from it.
    label->SetCaption("?");
    const auto unknown = Pixels();
    for (const char* letter : {"\xC4\x9F", "\xC4\x9E", "\xC4\xB1", "\xC4\xB0", "\xC5\x9F", "\xC5\x9E"}) {
        label->SetCaption(letter);
        EXPECT_NE(Pixels(), unknown) << letter;
    }
}

TEST_F(LabelTest, ParentFontUntilTheLabelsOwnFontChanges)
{
    TLabel* follower = new TLabel(&form);
    follower->SetParent(&form);
    EXPECT_TRUE(follower->ParentFont());
    // While ParentFont is true the follower takes the form's font height.
    form.Font().SetHeight(-12);
    EXPECT_EQ(follower->Font().Height(), -12);
    // Changing the label's own font clears ParentFont, so the form's later change to -11 no longer
    // reaches it.
    follower->Font().SetStyle(fsBold);
    EXPECT_FALSE(follower->ParentFont());
    form.Font().SetHeight(-11);
    EXPECT_EQ(follower->Font().Height(), -12);
}

TEST_F(LabelTest, AutoSizeFollowsTheText)
{
    label->SetAutoSize(true);
    label->SetCaption("&Realm");
    TCanvas measure;
    measure.Font() = label->Font();
    // The ampersand is left out of the measured width, so the label is as wide as "Realm", and its
    // left edge stays at 5.
    EXPECT_EQ(label->Width(), measure.TextWidth("Realm"));
    EXPECT_EQ(label->Height(), measure.TextHeight("Realm"));
    EXPECT_EQ(label->Left(), 5);
}

}  // namespace
}  // namespace forms
