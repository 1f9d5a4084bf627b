/*
 * Keeps coverage values row-major in one float vector. Reads outside the mask return 0 and writes
 * outside are ignored. Each derived mask is a new mask of the same size, so content blurred, grown
 * or shifted past an edge is clipped away.
 */
#include "tools/artwork/Mask.h"

#include <algorithm>

namespace artwork {

Mask::Mask(int width, int height) : width_(width), height_(height), values_(static_cast<size_t>(width) * height, 0.0f)
{
}

float Mask::At(int x, int y) const
{
    // Reading 0 outside lets blurs and growth fade at the borders as if the mask were surrounded
    // by empty pixels.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0.0f;
    return values_[static_cast<size_t>(y) * width_ + x];
}

void Mask::Set(int x, int y, float value)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    values_[static_cast<size_t>(y) * width_ + x] = value;
}

void Mask::Max(int x, int y, float value) { Set(x, y, std::max(At(x, y), value)); }

Box Mask::Ink(float threshold) const
{
    // Bounds start inverted so the first inked pixel sets all four; x1 still at -1 means no pixel
    // passed the threshold.
    int x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (At(x, y) <= threshold) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return Box{};
    return Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Mask Mask::BoxBlurPass(int radius, bool horizontal) const
{
    Mask out(width_, height_);
    // Each output pixel is the mean of 2 × radius + 1 samples: radius 2 averages 5 pixels at
    // weight 0.2, and radius 0 copies the mask.
    const float weight = 1.0f / (2 * radius + 1);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            float sum = 0.0f;
            for (int k = -radius; k <= radius; ++k) sum += horizontal ? At(x + k, y) : At(x, y + k);
            out.Set(x, y, sum * weight);
        }
    }
    return out;
}

Mask Mask::Blurred(int radius) const
{
    // Three box passes each way come close to a Gaussian.
    Mask out = *this;
    // Each of the three passes blurs horizontally, then vertically.
    for (int pass = 0; pass < 3; ++pass) out = out.BoxBlurPass(radius, true).BoxBlurPass(radius, false);
    return out;
}

Mask Mask::Grown(int radius) const
{
    Mask out(width_, height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            float best = 0.0f;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    // Keeps offsets inside a slightly widened disc. Radius 1 allows up to 2, so
                    // the diagonals count. Radius 2 allows up to 6, so (2, 1) counts but (2, 2)
                    // does not.
                    if (dx * dx + dy * dy > radius * radius + radius) continue;
                    best = std::max(best, At(x + dx, y + dy));
                }
            }
            out.Set(x, y, best);
        }
    }
    return out;
}

Mask Mask::Shifted(int dx, int dy) const
{
    Mask out(width_, height_);
    for (int y = 0; y < height_; ++y) {
        // Content moves by (dx, dy); pixels uncovered by the move read 0.
        for (int x = 0; x < width_; ++x) out.Set(x, y, At(x - dx, y - dy));
    }
    return out;
}

Mask Mask::Minus(const Mask& other) const
{
    Mask out(width_, height_);
    for (int y = 0; y < height_; ++y) {
        // Clamped at zero so subtracting a larger value never leaves negative coverage.
        for (int x = 0; x < width_; ++x) out.Set(x, y, std::max(0.0f, At(x, y) - other.At(x, y)));
    }
    return out;
}

void Mask::PaintOnto(Canvas& canvas, int left, int top, const PaintFn& paint, float opacity) const
{
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float value = At(x, y) * opacity;
            // Skipping empty pixels avoids calling the paint function where nothing would be
            // blended.
            if (value <= 0.0f) continue;
            const int cx = left + x;
            const int cy = top + y;
            // The paint is sampled at the pixel centre in canvas coordinates.
            canvas.Blend(cx, cy, paint(cx + 0.5f, cy + 0.5f), value);
        }
    }
}

}  // namespace artwork
