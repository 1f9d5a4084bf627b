// The PNG images of the program icon. Icon files keep their largest images
// (128 and 256 pixels) as PNG: as bitmaps they would take a third of a
// megabyte, twice over in the Windows program. The program carries no compression
// library, so the decoder has its own inflate.
#pragma once

#include <cstdint>
#include <span>

#include "platform/WindowSystem.h"

namespace ui {

// Whether `bytes` start with the PNG signature.
bool IsPng(std::span<const std::uint8_t> bytes);

// Decodes a PNG of 8-bit RGBA, not interlaced, as icon files hold them, into
// `image` (0xAARRGGBB, rows top down). Other kinds of PNG, images larger than
// 256 pixels a side and anything malformed give false.
bool DecodePng(std::span<const std::uint8_t> bytes, platform::IconImage& image);

}  // namespace ui
