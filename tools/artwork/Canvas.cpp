/*
 * Provides colour arithmetic and a floating-point RGBA canvas that stores premultiplied pixels.
 * Set and Blend premultiply incoming straight colours, and At divides the alpha back out. Fill,
 * FillBox and Draw all use the same "over" rule, so painted shapes and pasted layers mix
 * consistently. Crop, Apply and the 8-bit conversions read and write the same row-major pixel
 * vector.
 */
#include "tools/artwork/Canvas.h"

#include <algorithm>
#include <cmath>

namespace artwork {

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

Color Rgb(uint32_t hex, float alpha)
{
    // Unpacks 0xRRGGBB; for example 0x336699 gives r 0.2, g 0.4 and b 0.6.
    return Color{((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f, alpha};
}

Color Mix(Color from, Color to, float t)
{
    return Color{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                 from.a + (to.a - from.a) * t};
}

Color Scale(Color c, float factor) { return Color{c.r * factor, c.g * factor, c.b * factor, c.a}; }

// The white target takes c's alpha, so only the colour moves and the alpha stays as it was.
Color Lighten(Color c, float towardWhite) { return Mix(c, Color{1, 1, 1, c.a}, towardWhite); }

Color WithAlpha(Color c, float alpha) { return Color{c.r, c.g, c.b, alpha}; }

float Luminance(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// Clamps first, so out-of-range channels saturate; 0.5 becomes 127.5 and rounds to 128.
uint8_t ToByte(float channel) { return static_cast<uint8_t>(std::lround(Clamp01(channel) * 255.0f)); }

Canvas::Canvas(int width, int height, Color fill)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * height, Pixel{fill.r * fill.a, fill.g * fill.a, fill.b * fill.a, fill.a})
{
}

Color Canvas::At(int x, int y) const
{
    const Pixel& p = pixels_[static_cast<size_t>(y) * width_ + x];
    // A fully transparent pixel has no colour left to recover, so it reads as transparent black
    // instead of dividing by zero.
    if (p.a <= 0.0f) return Color{0, 0, 0, 0};
    return Color{p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

void Canvas::Set(int x, int y, Color c)
{
    if (!Contains(x, y)) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = Pixel{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

void Canvas::Blend(int x, int y, Color c, float coverage)
{
    if (!Contains(x, y)) return;
    // Coverage scales the alpha. For example, opaque red at coverage 0.5 onto a transparent pixel
    // stores (0.5, 0, 0, 0.5), which At reads back as red at half alpha.
    const float a = Clamp01(c.a * coverage);
    if (a <= 0.0f) return;
    Pixel& p = pixels_[static_cast<size_t>(y) * width_ + x];
    const float keep = 1.0f - a;
    p.r = c.r * a + p.r * keep;
    p.g = c.g * a + p.g * keep;
    p.b = c.b * a + p.b * keep;
    p.a = a + p.a * keep;
}

void Canvas::Fill(Box box, const CoverageFn& coverage, const PaintFn& paint)
{
    const int x0 = std::max(box.x, 0);
    const int y0 = std::max(box.y, 0);
    const int x1 = std::min(box.Right(), width_);
    const int y1 = std::min(box.Bottom(), height_);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Shapes are sampled at pixel centres, so pixel (0, 0) is tested at (0.5, 0.5).
            const float px = x + 0.5f;
            const float py = y + 0.5f;
            const float cover = coverage(px, py);
            if (cover <= 0.0f) continue;
            Blend(x, y, paint(px, py), cover);
        }
    }
}

void Canvas::FillBox(Box box, Color c)
{
    Fill(
        box, [](float, float) { return 1.0f; }, [c](float, float) { return c; });
}

void Canvas::Draw(const Canvas& layer, int x, int y, float opacity)
{
    for (int ly = 0; ly < layer.height_; ++ly) {
        for (int lx = 0; lx < layer.width_; ++lx) {
            // Layer pixels that fall outside this canvas are skipped, so a layer may hang off any
            // edge.
            if (!Contains(x + lx, y + ly)) continue;
            const Pixel& s = layer.pixels_[static_cast<size_t>(ly) * layer.width_ + lx];
            Pixel& d = pixels_[static_cast<size_t>(y + ly) * width_ + x + lx];
            // Layer pixels are already premultiplied, so opacity scales all four channels, and the
            // destination keeps 1 minus the effective alpha.
            const float keep = 1.0f - s.a * opacity;
            d.r = s.r * opacity + d.r * keep;
            d.g = s.g * opacity + d.g * keep;
            d.b = s.b * opacity + d.b * keep;
            d.a = s.a * opacity + d.a * keep;
        }
    }
}

Canvas Canvas::Crop(Box box) const
{
    Canvas out(box.w, box.h);
    for (int y = 0; y < box.h; ++y) {
        for (int x = 0; x < box.w; ++x) {
            // Parts of the box outside the source stay transparent in the result.
            if (!Contains(box.x + x, box.y + y)) continue;
            out.pixels_[static_cast<size_t>(y) * box.w + x] =
                pixels_[static_cast<size_t>(box.y + y) * width_ + box.x + x];
        }
    }
    return out;
}

void Canvas::Apply(const std::function<Color(Color, int, int)>& change)
{
    for (int y = 0; y < height_; ++y) {
        // The callback sees straight colour through At, and Set premultiplies its result again.
        for (int x = 0; x < width_; ++x) Set(x, y, change(At(x, y), x, y));
    }
}

std::vector<uint8_t> Canvas::ToRgb8() const
{
    std::vector<uint8_t> out;
    out.reserve(pixels_.size() * 3);
    for (const Pixel& p : pixels_) {
        // Premultiplied channels are written as they are. For opaque pixels this equals the
        // colour; translucent ones come out darker, as if painted over black.
        out.push_back(ToByte(p.r));
        out.push_back(ToByte(p.g));
        out.push_back(ToByte(p.b));
    }
    return out;
}

std::vector<uint8_t> Canvas::ToRgba8() const
{
    std::vector<uint8_t> out;
    out.reserve(pixels_.size() * 4);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Color c = At(x, y);
            out.push_back(ToByte(c.r));
            out.push_back(ToByte(c.g));
            out.push_back(ToByte(c.b));
            out.push_back(ToByte(c.a));
        }
    }
    return out;
}

Canvas Canvas::FromRgb8(int width, int height, const std::vector<uint8_t>& rgb)
{
    Canvas out(width, height);
    for (size_t i = 0; i < out.pixels_.size(); ++i) {
        // Every loaded pixel is opaque, so straight and premultiplied values are the same.
        out.pixels_[i] = Pixel{rgb[i * 3] / 255.0f, rgb[i * 3 + 1] / 255.0f, rgb[i * 3 + 2] / 255.0f, 1.0f};
    }
    return out;
}

}  // namespace artwork
