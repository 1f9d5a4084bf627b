// A 32-bit pixel surface in memory: 0xAARRGGBB words, rows from the top, alpha
// 0xFF wherever something was painted. Forms paint into one and hand it to
// their native window; bitmaps keep their pixels in one.
#pragma once

#include <cstdint>
#include <vector>

#include "Graphics.h"

namespace forms {

class TSurface {
public:
    TSurface() = default;
    TSurface(int width, int height, std::uint32_t fill = 0xFF000000u) { SetSize(width, height, fill); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    TRect BoundsRect() const { return TRect{0, 0, width_, height_}; }

    // Resizes and fills; the old content is dropped.
    void SetSize(int width, int height, std::uint32_t fill = 0xFF000000u);

    std::uint32_t Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
    void SetPixel(int x, int y, std::uint32_t pixel) { pixels_[Index(x, y)] = pixel; }
    std::uint32_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint32_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }

    // Fills the part of `area` that lies on the surface.
    void Fill(const TRect& area, std::uint32_t pixel);

    platform::SurfaceView View() const { return {pixels_.data(), width_, height_}; }
    const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace forms
