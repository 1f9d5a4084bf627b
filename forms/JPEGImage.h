// A JPEG picture, decoded with libjpeg when it is loaded. It is always drawn
// opaque: a JPEG has no transparent colour.
#pragma once

#include "Graphic.h"
#include "Surface.h"

namespace forms {

class TJPEGImage : public TGraphic {
public:
    TJPEGImage() = default;
    TJPEGImage(const TJPEGImage&) = default;

    int Width() const override { return pixels_.Width(); }
    int Height() const override { return pixels_.Height(); }

    void DrawAt(TCanvas& canvas, int x, int y) const override;
    void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TJPEGImage>(*this); }

    const TSurface& Pixels() const { return pixels_; }

private:
    TSurface pixels_;
};

}  // namespace forms
