// A device-independent bitmap: read from a Windows BMP file (24 bits per
// pixel, uncompressed, rows bottom-up or top-down), drawn opaque or
// transparently. Its transparent colour is, unless set, the colour of its
// bottom-left pixel.
#pragma once

#include <optional>

#include "Canvas.h"
#include "Graphic.h"
#include "Surface.h"

namespace forms {

class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(int width, int height) { SetSize(width, height); }
    TBitmap(const TBitmap& other)
        : TGraphic(other), pixels_(other.pixels_), fixedTransparentColor_(other.fixedTransparentColor_)
    {
    }

    int Width() const override { return pixels_.Width(); }
    int Height() const override { return pixels_.Height(); }
    // Resizes; the new pixels are white.
    void SetSize(int width, int height);

    void DrawAt(TCanvas& canvas, int x, int y) const override;
    void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBitmap>(*this); }

    // The colour left out by transparent drawing: the bottom-left pixel's
    // (clNone for an empty bitmap) unless one was set.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color) { fixedTransparentColor_ = color; }

    TColor Pixel(int x, int y) const { return PixelToColor(pixels_.Pixel(x, y)); }
    const TSurface& Pixels() const { return pixels_; }
    // A canvas that draws on the bitmap.
    TCanvas& Canvas();

    // A Windows BMP file of the bitmap (24 bits, bottom-up).
    std::vector<std::uint8_t> SaveToBytes() const;

private:
    TSurface pixels_;
    std::optional<TColor> fixedTransparentColor_;
    std::unique_ptr<TCanvas> canvas_;
};

}  // namespace forms
