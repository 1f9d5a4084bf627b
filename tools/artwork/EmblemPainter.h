#pragma once

#include "tools/artwork/Canvas.h"
#include "tools/artwork/Font.h"
#include "tools/artwork/Ornaments.h"

namespace artwork {

// The server's round emblem: a gold ring around a deep blue jewel that
// carries the first letter of the server name. The title-strip button and
// every size of the program icon show it.
class EmblemPainter {
public:
    EmblemPainter(const Ornaments& ornaments, const Font& letters);

    // A disc of `radius` centred on (cx, cy); `lit` is the hover look.
    void Paint(Canvas& canvas, float cx, float cy, float radius, bool lit) const;
    // A square picture of `size` pixels, transparent around the disc.
    Canvas Icon(int size) const;

private:
    const Ornaments& ornaments_;
    const Font& letters_;
};

}  // namespace artwork
