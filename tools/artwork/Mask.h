#pragma once

#include <vector>

#include "tools/artwork/Canvas.h"

namespace artwork {

// A single-channel coverage picture (0..1): rendered text, and the glows,
// outlines and shadows made from it.
class Mask {
public:
    Mask() = default;
    Mask(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    float At(int x, int y) const;
    void Set(int x, int y, float value);
    void Max(int x, int y, float value);

    // The smallest box holding every pixel above `threshold` (empty when none).
    Box Ink(float threshold = 0.02f) const;
    Mask Blurred(int radius) const;
    Mask Grown(int radius) const;
    Mask Shifted(int dx, int dy) const;
    Mask Minus(const Mask& other) const;

    // Paints the mask onto `canvas` with its top-left corner at (left, top);
    // the paint is sampled at canvas coordinates.
    void PaintOnto(Canvas& canvas, int left, int top, const PaintFn& paint, float opacity = 1.0f) const;

private:
    Mask BoxBlurPass(int radius, bool horizontal) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<float> values_;
};

}  // namespace artwork
