#pragma once

#include "tools/artwork/Canvas.h"
#include "tools/artwork/Font.h"
#include "tools/artwork/Theme.h"

namespace artwork {

// A rectangle in fractional pixels, for shapes with soft edges.
struct Frame {
    float x0, y0, x1, y1;
};

// The drawing vocabulary shared by the background and the buttons: gold
// trims, recesses, shadows and gold lettering, all in the theme's colours.
class Ornaments {
public:
    explicit Ornaments(const Theme& theme) : theme_(theme) {}

    const Theme& Colors() const { return theme_; }

    // A bevelled gold band `width` wide running inside the rounded frame;
    // lit from above. `gain` brightens (>1) or dims (<1) the metal.
    void GoldRing(Canvas& canvas, Frame frame, float radius, float width, float gain = 1.0f) const;
    // A thin line of one colour along the inside of the rounded frame.
    void Outline(Canvas& canvas, Frame frame, float radius, float width, Color color) const;
    // A soft shadow cast by the rounded frame, `spread` pixels wide.
    void Shadow(Canvas& canvas, Frame frame, float radius, float spread, float opacity, float dy = 1.0f) const;
    // An area sunk into the stone: darker, shaded under its top edge, with a
    // dark upper and a faint gold lower rim.
    void Recess(Canvas& canvas, Box box, float radius) const;
    // A gold diamond, e.g. the jewel of a flourish.
    void Diamond(Canvas& canvas, float cx, float cy, float halfDiagonal, float gain = 1.0f) const;
    // A gold line from x0 to x1 that thins towards its far end.
    void TaperedLine(Canvas& canvas, float x0, float x1, float y, float thickness, float gain = 1.0f) const;

    // Gold letters with a dark rim, a drop shadow, a lit upper edge and a
    // soft glow of `glow` strength; `gain` brightens or dims the metal.
    void GoldLettering(Canvas& canvas, const TextMask& text, int left, int top, float glow, float gain = 1.0f,
                       float opacity = 1.0f) const;
    // Letters cut into the stone: a dark hollow whose lower lip catches
    // the light.
    void CarvedLettering(Canvas& canvas, const TextMask& text, int left, int top, float opacity) const;

private:
    const Theme& theme_;
};

// The top-left corner at which to put `text` so that its ink is centred on
// (cx, cy) across and its capitals of `capHeight` are centred down.
struct Placement {
    int left;
    int top;
};
Placement CentreText(const TextMask& text, float cx, float cy, int capHeight);

}  // namespace artwork
