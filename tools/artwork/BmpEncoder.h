#pragma once

#include <cstdint>
#include <vector>

#include "tools/artwork/Canvas.h"

namespace artwork {

// A Windows bitmap file: 24 bits per pixel, uncompressed (BI_RGB), rows
// bottom-up and padded to four bytes, 96 pixels per inch.
std::vector<uint8_t> EncodeBmp24(const Canvas& picture);

// Bytes in one stored row of `width` pixels at `bitsPerPixel`, padded to four.
uint32_t DibStride(int width, int bitsPerPixel);

}  // namespace artwork
