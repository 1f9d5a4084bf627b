/*
 * Sizes a row-major buffer of 32-bit pixels and fills rectangles on it. Each rectangle is clipped
 * to the surface bounds before any row is written.
 */
#include "Surface.h"

#include <algorithm>
#include <stdexcept>

namespace forms {

void TSurface::SetSize(int width, int height, std::uint32_t fill)
{
    // Zero width or height is accepted and gives an empty buffer. The size_t product keeps width *
    // height from overflowing int.
    if (width < 0 || height < 0) throw std::invalid_argument("negative surface size");
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * height, fill);
}

void TSurface::Fill(const TRect& area, std::uint32_t pixel)
{
    // Clipping to BoundsRect keeps the writes within rows 0..height-1 and columns 0..width-1,
    // whatever area is asked for.
    const TRect r = IntersectRects(area, BoundsRect());
    for (int y = r.top; y < r.bottom; ++y) std::fill(Row(y) + r.left, Row(y) + r.right, pixel);
}

}  // namespace forms
