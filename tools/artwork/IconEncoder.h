#pragma once

#include <cstdint>
#include <vector>

#include "tools/artwork/Canvas.h"

namespace artwork {

// One image of an icon file: the picture (with alpha) and the colour depth
// to store it at: 8 (256-colour palette), 24 or 32 (with alpha).
struct IconEntry {
    Canvas picture;
    int bitsPerPixel = 32;
};

// A Windows icon file. Every image is stored as a bitmap (not PNG) with its
// AND mask; a pixel less than half opaque is transparent in the mask. The
// 8- and 24-bit images show the colour of their opaque pixels and black where
// the mask is set, which is what the system's icon drawing expects.
std::vector<uint8_t> EncodeIcon(const std::vector<IconEntry>& entries);

}  // namespace artwork
