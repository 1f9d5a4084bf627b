/*
 * Draws lines, rectangles, text and pictures on a bound TSurface with the canvas's pen, brush and
 * font. Every call takes logical coordinates, adds origin_ and drops pixels outside clip_, which
 * Bind cuts down to the surface; all writes go through Plot, Blend, FillSurfaceRect or CopyPixels.
 * Styled pens walk a dash pattern pixel by pixel, filling the gaps with the brush when it is
 * solid. Text takes two stages: Layout decodes the string in the font's charset and places glyphs
 * from the face the font's height and boldness select, then DrawRun fills the cell, blends each
 * glyph's coverage and adds underline and strike-out.
 */
#include "Canvas.h"

#include <cstdlib>
#include <vector>

#include "Graphic.h"
#include "GlyphAtlas.h"
#include "TextDecoding.h"

namespace forms {

namespace {

// The dash patterns of one-pixel pens: lengths of drawn and left-out runs.
struct DashPattern {
    // Run lengths alternating drawn and left out, starting with a drawn run; count says how many
    // are used.
    int runs[6];
    int count;
};

const DashPattern* PatternOf(TPenStyle style)
{
    static const DashPattern dash{{18, 6}, 2};
    static const DashPattern dot{{3, 3}, 2};
    static const DashPattern dashDot{{9, 6, 3, 6}, 4};
    static const DashPattern dashDotDot{{9, 3, 3, 3, 3, 3}, 6};
    switch (style) {
    case psDash: return &dash;
    case psDot: return &dot;
    case psDashDot: return &dashDot;
    case psDashDotDot: return &dashDotDot;
    // Any other style has no pattern, and PenPixel then draws every step.
    default: return nullptr;
    }
}

// Whether step `step` of a pattern is drawn.
bool PatternDraws(const DashPattern& pattern, int step)
{
    // The pattern repeats every sum of its runs: dash-dot has period 24, and step 16 falls 1 into
    // its third run, a drawn dot.
    int period = 0;
    for (int i = 0; i < pattern.count; ++i) period += pattern.runs[i];
    int at = step % period;
    for (int i = 0; i < pattern.count; ++i) {
        if (at < pattern.runs[i]) return i % 2 == 0;
        at -= pattern.runs[i];
    }
    return false;
}

}  // namespace

struct TCanvas::TextRun {
    struct Item {
        char32_t c;
        const GlyphInfo* glyph;
        int x;  // pen position relative to the run's start
        bool underline;
    };
    std::vector<Item> items;
    int width = 0;
};

void TCanvas::Bind(TSurface* surface, TPoint origin, const TRect& clip)
{
    surface_ = surface;
    origin_ = origin;
    // Cutting the clip to the surface bounds means any pixel passing the clip test lies on the
    // surface; with no surface the clip is empty.
    clip_ = surface ? IntersectRects(clip, surface->BoundsRect()) : TRect{};
}

void TCanvas::Plot(int x, int y, std::uint32_t pixel)
{
    const int sx = x + origin_.x, sy = y + origin_.y;
    // The clip test is the only bounds check before the write.
    if (!clip_.Contains(sx, sy)) return;
    surface_->SetPixel(sx, sy, pixel);
}

void TCanvas::Blend(int x, int y, std::uint32_t pixel, unsigned coverage)
{
    if (coverage == 0) return;
    const int sx = x + origin_.x, sy = y + origin_.y;
    if (!clip_.Contains(sx, sy)) return;
    // Full coverage is a plain write; otherwise blue, green and red are each mixed by coverage/255
    // and rounded, and the result is opaque.
    if (coverage >= 255) {
        surface_->SetPixel(sx, sy, pixel);
        return;
    }
    const std::uint32_t under = surface_->Pixel(sx, sy);
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned a = (under >> shift) & 0xFF, b = (pixel >> shift) & 0xFF;
        // For example, under 0, ink 255 and coverage 128 give (0*127 + 255*128 + 127)/255 = 128.
        const unsigned mixed = (a * (255 - coverage) + b * coverage + 127) / 255;
        out |= mixed << shift;
    }
    surface_->SetPixel(sx, sy, out);
}

void TCanvas::FillSurfaceRect(const TRect& logical, std::uint32_t pixel)
{
    if (!surface_) return;
    // The rectangle is moved into surface pixels and cut to the clip before filling.
    surface_->Fill(IntersectRects(OffsetRect(logical, origin_.x, origin_.y), clip_), pixel);
}

void TCanvas::FillRect(const TRect& rect)
{
    if (brush_.Style() == bsClear) return;
    FillSurfaceRect(rect, ColorToPixel(brush_.Color()));
}

void TCanvas::PenPixel(int x, int y, int step)
{
    // A clear pen draws neither its pixels nor the gaps.
    if (pen_.Style() == psClear) return;
    const DashPattern* pattern = PatternOf(pen_.Style());
    if (!pattern || PatternDraws(*pattern, step)) {
        Plot(x, y, ColorToPixel(pen_.Color()));
        return;
    }
    // A solid brush paints the gaps of a styled pen; a clear one leaves them.
    if (brush_.Style() == bsSolid) Plot(x, y, ColorToPixel(brush_.Color()));
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (!surface_) return;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (pen_.Style() == psClear) {
        // Without an outline the fill stops one pixel short on the right and
        // at the bottom, as it does with one.
        FillRect(TRect{x1, y1, x2 - 1, y2 - 1});
        return;
    }
    // The fill stays inside the outline, which takes columns x1 and x2-1 and rows y1 and y2-1.
    FillRect(TRect{x1 + 1, y1 + 1, x2 - 1, y2 - 1});
    // A rectangle with zero width or height after the swaps gets no outline.
    if (x2 - x1 < 1 || y2 - y1 < 1) return;
    // The outline, clockwise from the top-left corner, one dash pattern all
    // round.
    int step = 0;
    // Each edge stops short of its last corner, which starts the next edge, so every corner is
    // plotted once and step counts on without a break.
    for (int x = x1; x < x2 - 1; ++x) PenPixel(x, y1, step++);
    for (int y = y1; y < y2 - 1; ++y) PenPixel(x2 - 1, y, step++);
    for (int x = x2 - 1; x > x1; --x) PenPixel(x, y2 - 1, step++);
    for (int y = y2 - 1; y > y1; --y) PenPixel(x1, y, step++);
    // For a 1 by 1 rectangle the four loops plot nothing and this plots its one pixel; for other
    // one-pixel-thin rectangles that pixel was already reached and is plotted again with the next
    // step.
    if (x2 - x1 == 1 || y2 - y1 == 1) PenPixel(x2 - 1, y2 - 1, step++);
}

void TCanvas::LineTo(int x, int y)
{
    const TPoint from = penPos_;
    // The pen position moves even when no surface is bound.
    penPos_ = {x, y};
    if (!surface_) return;
    // Bresenham's line with one error term for both axes; dy is kept negative so the same test
    // serves steep and shallow lines. The loop ends on reaching (x, y) before plotting it, so a
    // zero-length line draws nothing, and the dash pattern starts afresh for each call.
    const int dx = std::abs(x - from.x), dy = -std::abs(y - from.y);
    const int sx = from.x < x ? 1 : -1, sy = from.y < y ? 1 : -1;
    int err = dx + dy;
    int cx = from.x, cy = from.y, step = 0;
    while (cx != x || cy != y) {
        PenPixel(cx, cy, step++);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            cx += sx;
        }
        if (e2 <= dx) {
            err += dx;
            cy += sy;
        }
    }
}

const GlyphFace& TCanvas::Face()
{
    const int height = font_.Height();
    // A positive height is the cell height; the character height is about
    // four fifths of it for the faces used here.
    const int characterHeight = height < 0 ? -height : (height * 4 + 2) / 5;
    return FindGlyphFace(characterHeight, (font_.Style() & fsBold) != 0);
}

TCanvas::TextRun TCanvas::Layout(std::string_view text, unsigned flags)
{
    const GlyphFace& face = Face();
    // '?' stands in for characters the face lacks; 'x' sets the tab stop, eight of its advances,
    // or 48 pixels if it is missing.
    const GlyphInfo* fallback = FindGlyph(face, U'?');
    const GlyphInfo* averageGlyph = FindGlyph(face, U'x');
    const int tabWidth = 8 * (averageGlyph ? averageGlyph->advance : 6);

    TextRun run;
    const std::u32string chars = DecodeText(text, font_.Charset());
    bool underlineNext = false;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        // An accelerator mark before a tab or a control character is dropped with it.
        if ((flags & tfPrefix) && c == U'&') {
            if (i + 1 < chars.size() && chars[i + 1] == U'&') {
                ++i;  // "&&" is one ampersand, drawn plainly
            } else {
                underlineNext = true;  // the next character is the accelerator
                continue;
            }
        }
        if (c == U'\t' && (flags & tfExpandTabs)) {
            // Moves to the next multiple of tabWidth: with tabWidth 48, width 50 goes to 96, and
            // width 48 also goes to 96.
            run.width = (run.width / tabWidth + 1) * tabWidth;
            underlineNext = false;
            continue;
        }
        // A single line: line breaks and other control characters draw nothing.
        if (c < 0x20 || c == 0x7F) {
            underlineNext = false;
            continue;
        }
        const GlyphInfo* glyph = FindGlyph(face, c);
        // Without even the fallback, the item keeps a null glyph, adds no width and DrawRun skips
        // it.
        if (!glyph) glyph = fallback;
        run.items.push_back({c, glyph, run.width, underlineNext});
        underlineNext = false;
        if (glyph) run.width += glyph->advance;
    }
    return run;
}

void TCanvas::DrawRun(int x, int y, const TextRun& run)
{
    const GlyphFace& face = Face();
    if (brush_.Style() == bsSolid)
        FillSurfaceRect(Bounds(x, y, run.width, face.ascent + face.descent), ColorToPixel(brush_.Color()));
    const std::uint32_t ink = ColorToPixel(font_.Color());
    const int baseline = y + face.ascent;
    for (const TextRun::Item& item : run.items) {
        const GlyphInfo* g = item.glyph;
        if (!g) continue;
        // A glyph's coverage is width*height bytes at its offset in the face's shared array,
        // placed g->left right of the pen and g->top above the baseline.
        const std::uint8_t* coverage = face.coverage + g->offset;
        const int left = x + item.x + g->left, top = baseline - g->top;
        for (int row = 0; row < g->height; ++row)
            for (int col = 0; col < g->width; ++col) Blend(left + col, top + row, ink, coverage[row * g->width + col]);
        // The underline spans the glyph's advance, underlineThickness rows starting
        // underlinePosition below the baseline.
        const bool underline = item.underline || (font_.Style() & fsUnderline);
        if (underline)
            for (int t = 0; t < face.underlineThickness; ++t)
                for (int col = 0; col < g->advance; ++col)
                    Plot(x + item.x + col, baseline + face.underlinePosition + t, ink);
        // Strike-out is one row a third of the ascent above the baseline.
        if (font_.Style() & fsStrikeOut)
            for (int col = 0; col < g->advance; ++col) Plot(x + item.x + col, baseline - face.ascent / 3, ink);
    }
}

void TCanvas::TextOut(int x, int y, std::string_view text)
{
    // No flags, so '&' draws as itself and a tab, being a control character, draws nothing; the
    // pen moves to the end of the text even when unbound.
    const TextRun run = Layout(text, 0);
    if (surface_) DrawRun(x, y, run);
    penPos_ = {x + run.width, y};
}

void TCanvas::DrawText(int x, int y, std::string_view text, unsigned flags)
{
    if (!surface_) return;
    DrawRun(x, y, Layout(text, flags));
}

// Measured with the same layout as drawing, so the flags must match those later given to DrawText.
int TCanvas::TextWidth(std::string_view text, unsigned flags) { return Layout(text, flags).width; }

int TCanvas::TextHeight(std::string_view)
{
    // The same for every string: the face's cell height.
    const GlyphFace& face = Face();
    return face.ascent + face.descent;
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic)
{
    if (!surface_ || graphic.Empty()) return;
    // The graphic draws itself back through this canvas, TBitmap by way of CopyPixels.
    graphic.DrawAt(*this, x, y);
}

void TCanvas::CopyPixels(int x, int y, const TSurface& source, bool transparent, std::uint32_t transparentPixel)
{
    if (!surface_) return;
    // Target in surface pixels cut to the clip; source coordinates come from subtracting the
    // destination corner, so only source pixels inside the clip are read.
    const TRect target = IntersectRects(Bounds(x + origin_.x, y + origin_.y, source.Width(), source.Height()), clip_);
    const int dx = x + origin_.x, dy = y + origin_.y;
    const std::uint32_t key = transparentPixel & 0x00FFFFFFu;
    for (int sy = target.top; sy < target.bottom; ++sy) {
        const std::uint32_t* from = source.Row(sy - dy);
        std::uint32_t* to = surface_->Row(sy);
        for (int sx = target.left; sx < target.right; ++sx) {
            const std::uint32_t p = from[sx - dx];
            // Only red, green and blue are compared; alpha plays no part, and every copied pixel
            // is written opaque.
            if (transparent && (p & 0x00FFFFFFu) == key) continue;
            to[sx] = p | 0xFF000000u;
        }
    }
}

std::uint32_t TCanvas::Pixel(int x, int y) const
{
    const int sx = x + origin_.x, sy = y + origin_.y;
    // Reads outside the clip or on an unbound canvas give 0.
    if (!surface_ || !clip_.Contains(sx, sy)) return 0;
    return surface_->Pixel(sx, sy);
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (!surface_) return;
    Plot(x, y, ColorToPixel(color));
}

}  // namespace forms
