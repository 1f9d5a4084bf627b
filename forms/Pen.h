// The pen a canvas draws lines and outlines with. Always one pixel wide.
#pragma once

#include "Graphics.h"

namespace forms {

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
using enum TPenStyle;

class TPen {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle style) { style_ = style; }

private:
    TColor color_ = clBlack;
    TPenStyle style_ = psSolid;
};

}  // namespace forms
