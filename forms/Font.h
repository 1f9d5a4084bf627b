// A font description: face name, character height, colour, style and
// character set. Controls hold one; a canvas draws with one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Graphics.h"

namespace forms {

enum TFontStyle : std::uint8_t { fsBold = 0x01, fsItalic = 0x02, fsUnderline = 0x04, fsStrikeOut = 0x08 };
using TFontStyles = std::uint8_t;

using TFontCharset = std::uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset TURKISH_CHARSET = 162;
constexpr TFontCharset EASTEUROPE_CHARSET = 238;
constexpr TFontCharset RUSSIAN_CHARSET = 204;
constexpr TFontCharset GREEK_CHARSET = 161;
constexpr TFontCharset BALTIC_CHARSET = 186;

class TFont {
public:
    // The library's default font: 8 points (11-pixel characters), window text
    // colour, no style, the default character set.
    TFont() = default;
    TFont(const TFont& other) { CopyValues(other); }
    TFont& operator=(const TFont& other)
    {
        Assign(other);
        return *this;
    }

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);
    // Negative: the pixel height of the characters; positive: the height of
    // the character cell (characters plus internal leading).
    int Height() const { return height_; }
    void SetHeight(int height);
    // In points, at 96 pixels per inch.
    int Size() const;
    void SetSize(int points);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset charset);

    // Takes every value of `other` and reports one change.
    void Assign(const TFont& other);
    bool SameAs(const TFont& other) const;

    // Called after every change (not copied by Assign).
    std::function<void()> OnChange;

private:
    void CopyValues(const TFont& other);
    void Changed()
    {
        if (OnChange) OnChange();
    }

    std::string name_ = "Tahoma";
    int height_ = -11;
    TColor color_ = clWindowText;
    TFontStyles style_ = 0;
    TFontCharset charset_ = DEFAULT_CHARSET;
};

}  // namespace forms
