/*
 * Font values with change notification: each setter and Assign call OnChange only when a value
 * actually changes, while CopyValues copies the values without notifying.
 */
#include "Font.h"

namespace forms {

void TFont::SetName(const std::string& name)
{
    if (name == name_) return;
    name_ = name;
    Changed();
}

void TFont::SetHeight(int height)
{
    if (height == height_) return;
    height_ = height;
    Changed();
}

int TFont::Size() const
{
    // Points from pixels at 96 per inch, rounded like MulDiv.
    const int pixels = height_ < 0 ? -height_ : height_;
    // Adding 48 (half of 96) rounds to the nearest point: height -11 gives (792+48)/96 = 8 points.
    const int points = (pixels * 72 + 48) / 96;
    // A cell-height font (positive height) reports negative points, and SetSize maps that sign
    // back.
    return height_ < 0 ? points : -points;
}

void TFont::SetSize(int points)
{
    const int magnitude = points < 0 ? -points : points;
    // Adding 36 (half of 72) rounds: 8 points gives (768+36)/72 = 11 pixels, stored as height -11.
    const int pixels = (magnitude * 96 + 36) / 72;
    SetHeight(points < 0 ? pixels : -pixels);
}

void TFont::SetColor(TColor color)
{
    if (color == color_) return;
    color_ = color;
    Changed();
}

void TFont::SetStyle(TFontStyles style)
{
    if (style == style_) return;
    style_ = style;
    Changed();
}

void TFont::SetCharset(TFontCharset charset)
{
    if (charset == charset_) return;
    charset_ = charset;
    Changed();
}

void TFont::CopyValues(const TFont& other)
{
    name_ = other.name_;
    height_ = other.height_;
    color_ = other.color_;
    style_ = other.style_;
    charset_ = other.charset_;
}

void TFont::Assign(const TFont& other)
{
    if (this == &other || SameAs(other)) return;
    CopyValues(other);
    Changed();
}

bool TFont::SameAs(const TFont& other) const
{
    return name_ == other.name_ && height_ == other.height_ && color_ == other.color_ && style_ == other.style_ &&
           charset_ == other.charset_;
}

}  // namespace forms
