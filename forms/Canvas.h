// A drawing surface as controls and pictures see it: a pen, a brush and a font
// over a TSurface, with an origin (logical 0,0) and a clip rectangle. A
// graphic control's canvas has its origin at the control's top-left corner on
// the parent's surface and is clipped to the control's bounds. A canvas that
// is bound to no surface draws nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Brush.h"
#include "Font.h"
#include "Graphics.h"
#include "Pen.h"
#include "Surface.h"

namespace forms {

class TGraphic;
struct GlyphFace;

// Flags of DrawText.
enum TTextFlags : unsigned {
    tfPrefix = 0x01,      // "&x" draws x underlined, "&&" draws one "&"
    tfExpandTabs = 0x02,  // tab stops every eight average character widths
};

class TCanvas {
public:
    TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Where the canvas draws: `origin` and `clip` in surface pixels.
    void Bind(TSurface* surface, TPoint origin, const TRect& clip);
    void Unbind() { surface_ = nullptr; }
    bool Bound() const { return surface_ != nullptr; }
    TSurface* Surface() const { return surface_; }
    TPoint Origin() const { return origin_; }
    // The clip rectangle in logical coordinates.
    TRect ClipRect() const { return OffsetRect(clip_, -origin_.x, -origin_.y); }

    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    TFont& Font() { return font_; }

    // Fills with the brush (a clear brush fills nothing).
    void FillRect(const TRect& rect);
    // Outline with the pen on the rectangle's edge pixels (right and bottom
    // exclusive), inside filled with the brush.
    void Rectangle(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    // A line from the pen position to (x, y), the end point left out.
    void LineTo(int x, int y);
    TPoint PenPos() const { return penPos_; }

    // Text with its cell's top-left corner at (x, y), in the font's colour;
    // with a solid brush the cell is first filled with the brush colour.
    void TextOut(int x, int y, std::string_view text);
    void DrawText(int x, int y, std::string_view text, unsigned flags);
    int TextWidth(std::string_view text, unsigned flags = 0);
    int TextHeight(std::string_view text);

    // A picture at its natural size with its top-left corner at (x, y).
    void Draw(int x, int y, const TGraphic& graphic);

    // Copies `source` with its top-left corner at (x, y), leaving out the
    // pixels equal to `transparentPixel` when `transparent` is set.
    void CopyPixels(int x, int y, const TSurface& source, bool transparent = false, std::uint32_t transparentPixel = 0);

    std::uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

private:
    struct TextRun;
    TextRun Layout(std::string_view text, unsigned flags);
    void DrawRun(int x, int y, const TextRun& run);
    void Plot(int x, int y, std::uint32_t pixel);
    void Blend(int x, int y, std::uint32_t pixel, unsigned coverage);
    void FillSurfaceRect(const TRect& logical, std::uint32_t pixel);
    // One pen step along an outline; `step` counts pixels for the dash pattern.
    void PenPixel(int x, int y, int step);
    const GlyphFace& Face();

    TSurface* surface_ = nullptr;
    TPoint origin_;
    TRect clip_;
    TPen pen_;
    TBrush brush_;
    TFont font_;
    TPoint penPos_;
};

}  // namespace forms
