// Colours, points and rectangles of the form library.
//
// TColor keeps the class library's layout: 0x00BBGGRR for plain colours, and
// a high byte of 0xFF for the system colours, which ColorToRGB resolves.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/WindowSystem.h"

namespace forms {

using TColor = std::int32_t;

// System colours: 0xFF000000 plus the system's colour index.
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
constexpr TColor clBtnShadow = static_cast<TColor>(0xFF000010);
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
constexpr TColor clBtnHighlight = static_cast<TColor>(0xFF000014);
constexpr TColor clGrayText = static_cast<TColor>(0xFF000011);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;

// The plain 0x00BBGGRR value of a colour, system colours resolved to the
// classic desktop scheme (the stand-in has no theme to ask).
TColor ColorToRGB(TColor color);

// A surface pixel (0xFFRRGGBB) from a colour, and back.
std::uint32_t ColorToPixel(TColor color);
TColor PixelToColor(std::uint32_t pixel);

struct TPoint {
    int x = 0;
    int y = 0;
    bool operator==(const TPoint&) const = default;
};

// Right and bottom are exclusive, as everywhere in the library.
using TRect = platform::Rect;

inline TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }
inline TRect Bounds(int left, int top, int width, int height) { return TRect{left, top, left + width, top + height}; }
inline TRect IntersectRects(const TRect& a, const TRect& b)
{
    TRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.Empty()) return TRect{};
    return r;
}
inline TRect UnionRects(const TRect& a, const TRect& b)
{
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return TRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}
inline TRect OffsetRect(const TRect& r, int dx, int dy)
{
    return TRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace forms
