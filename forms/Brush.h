// The brush a canvas fills areas with. A solid brush also fills the gaps of
// a styled pen and the cell behind text; a clear brush leaves both alone.
#pragma once

#include "Graphics.h"

namespace forms {

enum class TBrushStyle { bsSolid, bsClear };
using enum TBrushStyle;

class TBrush {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style) { style_ = style; }

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

}  // namespace forms
