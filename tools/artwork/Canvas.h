#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace artwork {

// A colour with straight (not premultiplied) alpha, channels in 0..1.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

Color Rgb(uint32_t hex, float alpha = 1.0f);
Color Mix(Color from, Color to, float t);
Color Scale(Color c, float factor);
Color Lighten(Color c, float towardWhite);
Color WithAlpha(Color c, float alpha);
float Luminance(Color c);
uint8_t ToByte(float channel);

// An axis-aligned box in pixel coordinates, [x, x + w) × [y, y + h).
struct Box {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
};

// Coverage of a pixel by a shape (0..1) and the paint at a point; both take
// the pixel centre in canvas coordinates.
using CoverageFn = std::function<float(float px, float py)>;
using PaintFn = std::function<Color(float px, float py)>;

// An RGBA picture in floating point. Pixels are kept premultiplied so that
// layers compose with the usual "over" rule and soft edges stay clean.
class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, Color fill = Color{0, 0, 0, 0});

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    Color At(int x, int y) const;
    void Set(int x, int y, Color c);
    void Blend(int x, int y, Color c, float coverage = 1.0f);

    // Paints every pixel of `box` (clipped to the canvas) where the shape
    // covers it, with the paint's colour weighted by that coverage.
    void Fill(Box box, const CoverageFn& coverage, const PaintFn& paint);
    void FillBox(Box box, Color c);
    void Draw(const Canvas& layer, int x, int y, float opacity = 1.0f);
    Canvas Crop(Box box) const;
    void Apply(const std::function<Color(Color, int x, int y)>& change);

    // 8-bit RGB, top row first, colours taken as they stand (opaque use).
    std::vector<uint8_t> ToRgb8() const;
    // 8-bit RGBA with straight alpha, top row first.
    std::vector<uint8_t> ToRgba8() const;
    static Canvas FromRgb8(int width, int height, const std::vector<uint8_t>& rgb);

private:
    struct Pixel {
        float r, g, b, a;
    };
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

}  // namespace artwork
