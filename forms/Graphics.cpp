#include "Graphics.h"

namespace forms {

namespace {

// The classic Windows desktop scheme, indexed by system colour number.
TColor SystemColor(int index)
{
    switch (index) {
    case 5: return 0xFFFFFF;   // window background
    case 8: return 0x000000;   // window text
    case 15: return 0xC0C0C0;  // button face (the grey of the classic scheme)
    case 16: return 0x808080;  // button shadow
    case 17: return 0x808080;  // grey text
    case 20: return 0xFFFFFF;  // button highlight
    default: return 0x000000;
    }
}

}  // namespace

TColor ColorToRGB(TColor color)
{
    if (static_cast<std::uint32_t>(color) >> 24 == 0xFF) return SystemColor(color & 0xFF);
    return color & 0x00FFFFFF;
}

std::uint32_t ColorToPixel(TColor color)
{
    const std::uint32_t rgb = static_cast<std::uint32_t>(ColorToRGB(color));
    const std::uint32_t r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

TColor PixelToColor(std::uint32_t pixel)
{
    const std::uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

}  // namespace forms
