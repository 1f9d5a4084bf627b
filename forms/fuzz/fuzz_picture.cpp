// Picture bytes must be read or refused with EInvalidGraphic; a picture read
// is drawn opaque and transparent onto a small surface, partly off its edges.
#include <cstddef>
#include <cstdint>
#include <span>

#include "forms/Canvas.h"
#include "forms/Picture.h"
#include "forms/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    forms::TPicture picture;
    try {
        picture.LoadFromBytes(std::span<const std::uint8_t>(data, size));
    } catch (const forms::EInvalidGraphic&) {
        return 0;
    }
    forms::TSurface surface(16, 16);
    forms::TCanvas canvas;
    canvas.Bind(&surface, {0, 0}, surface.BoundsRect());
    canvas.Draw(-3, 5, *picture.Graphic());
    picture.Graphic()->SetTransparent(true);
    canvas.Draw(4, -2, *picture.Graphic());
    return 0;
}
