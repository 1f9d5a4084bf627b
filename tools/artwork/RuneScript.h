#pragma once

#include <string_view>

#include "tools/artwork/Font.h"

namespace artwork {

// Writes Latin text in angular runes, one rune for each letter, drawn from
// straight strokes so that they stay sharp at a few pixels high. Letters
// without a rune of their own borrow the nearest one; anything that is not
// a letter becomes a small separating dot.
class RuneScript {
public:
    // Runes `height` pixels tall with strokes `stroke` pixels wide and
    // `gap` pixels between them; the result is a mask like rendered text.
    static TextMask Render(std::string_view text, float height, float stroke, float gap, int padding = 4);
};

}  // namespace artwork
