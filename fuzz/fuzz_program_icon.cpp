// The program icon's decoder on arbitrary bytes, taken both as an icon file
// and as a bare PNG: never a crash, and every image it gives is whole, of a
// size an icon can have.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/PngDecoder.h"
#include "ui/ProgramIcon.h"

namespace {

void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

void CheckImage(const platform::IconImage& image)
{
    Check(image.width >= 1 && image.width <= 256 && image.height >= 1 && image.height <= 256);
    Check(image.pixels.size() == static_cast<std::size_t>(image.width) * image.height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    int previous = 257;
    for (const platform::IconImage& image : ui::DecodeIconImages(bytes, 256)) {
        CheckImage(image);
        Check(image.width <= previous);  // largest first
        previous = image.width;
    }
    for (const platform::IconImage& image : ui::DecodeIconImages(bytes))
        Check(image.width <= ui::kWindowIconLargestSide);
    platform::IconImage png;
    if (ui::DecodePng(bytes, png)) CheckImage(png);
    return 0;
}
