// A picture that can be drawn on a canvas: the common base of TBitmap and
// TJPEGImage.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace forms {

class TCanvas;

class TGraphic {
public:
    virtual ~TGraphic() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }

    // Drawn transparently, the picture leaves out the pixels of its
    // transparent colour (only bitmaps have one).
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent) { transparent_ = transparent; }

    // Draws at the natural size with the top-left corner at (x, y).
    virtual void DrawAt(TCanvas& canvas, int x, int y) const = 0;
    // Replaces the content with a picture read from the bytes of a file;
    // throws EInvalidGraphic when they are not one.
    virtual void LoadFromBytes(std::span<const std::uint8_t> bytes) = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

protected:
    TGraphic() = default;
    TGraphic(const TGraphic&) = default;
    TGraphic& operator=(const TGraphic&) = default;

private:
    bool transparent_ = false;
};

}  // namespace forms
