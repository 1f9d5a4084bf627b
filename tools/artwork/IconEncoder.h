#pragma once

#include <cstdint>
#include <vector>

#include "tools/artwork/Canvas.h"

namespace artwork {

// One image of an icon file: the picture (with alpha) and the colour depth
// to store it at: 8 (256-colour palette), 24 or 32 (with alpha); or, for a
// 32-bit image, stored as a PNG.
struct IconEntry {
    Canvas picture;
    int bitsPerPixel = 32;
    bool png = false;
};

// A Windows icon file. The images are stored as bitmaps with their AND mask
// (a pixel less than half opaque is transparent in the mask), or as PNG
// where the entry asks for it: how icon files keep their large images,
// a fraction of the size of their bitmaps. The 8- and 24-bit images show the
// colour of their opaque pixels and black where the mask is set, which is
// what the system's icon drawing expects.
std::vector<uint8_t> EncodeIcon(const std::vector<IconEntry>& entries);

}  // namespace artwork
