#pragma once

#include <string>

#include "tools/artwork/Canvas.h"

namespace artwork {

// The few choices an admin may change: the server name and the colours.
// Every other shade is derived from these.
struct Theme {
    std::string name = "Tolvendrik";
    Color base = Rgb(0x17163a);     // the deep indigo of stone and metal
    Color accent = Rgb(0xd4a550);   // the gold of trims, frames and letters
    Color play = Rgb(0xa3241c);     // the face of the Play button
    Color caption = Rgb(0xac2922);  // the red squares of minimise and close
    std::string fontFolder = "/usr/share/fonts/truetype/dejavu";

    // Polished gold: 0 is its darkest shadow, 1 its brightest highlight.
    Color Gold(float t) const;
    // The stone of the frame, `light` around 1 for its plain surface.
    Color Stone(float light) const;
};

}  // namespace artwork
