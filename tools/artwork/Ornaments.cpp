/*
 * Draws the shared ornaments by handing Canvas::Fill a box to cover, a coverage function and a
 * colour function. Coverage usually comes from a signed distance through Coverage; colour mostly
 * maps a lightness through the theme's Gold or Stone ramps. The lettering methods instead layer
 * masks derived from a TextMask (blur, grown rim, shifted copies, edge highlight) and paint them
 * back to front. CentreText places text by its ink box rather than its mask size.
 */
#include "tools/artwork/Ornaments.h"

#include <algorithm>
#include <cmath>

#include "tools/artwork/Geometry.h"

namespace artwork {

namespace {

Box Around(Frame frame, int margin)
{
    // Widens a fractional frame to whole pixels with a margin for the soft edge: x from 10.4 to
    // 20.6 with margin 1 gives x 9 and width 13.
    const int x0 = static_cast<int>(std::floor(frame.x0)) - margin;
    const int y0 = static_cast<int>(std::floor(frame.y0)) - margin;
    const int x1 = static_cast<int>(std::ceil(frame.x1)) + margin;
    const int y1 = static_cast<int>(std::ceil(frame.y1)) + margin;
    return Box{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void Ornaments::GoldRing(Canvas& canvas, Frame frame, float radius, float width, float gain) const
{
    const auto distance = [=](float px, float py) {
        return RoundBoxDistance(px, py, frame.x0, frame.y0, frame.x1, frame.y1, radius);
    };
    canvas.Fill(
        Around(frame, 1),
        [=](float px, float py) {
            const float d = distance(px, py);
            // A pixel is in the band when it is inside the outline and no deeper than `width`.
            // With width 3, d = -1.5 is fully covered and d = -5 is not.
            return std::min(Coverage(d), Coverage(-d - width));
        },
        [=, this](float px, float py) {
            // `across` runs 0 at the outer edge to 1 at the inner edge; `ridge` peaks at 1 halfway
            // across.
            const float across = std::clamp(-distance(px, py) / width, 0.0f, 1.0f);
            const float ridge = 1.0f - std::fabs(2.0f * across - 1.0f);
            const float fromTop = (py - frame.y0) / (frame.y1 - frame.y0);
            // The upper band faces the light on its outer half, the lower
            // band on its inner half: a raised, rounded moulding.
            const float facing = fromTop < 0.5f ? 1.0f - across : across;
            const float sheen = 0.08f * (ValueNoise(px / 9.0f, py / 3.0f, 11u) - 0.5f);
            // The lightness sums a base, the ridge, the lit half, more light towards the top and a
            // little noise; `gain` scales the total.
            const float t = 0.20f + 0.30f * ridge + 0.22f * facing + 0.30f * (1.0f - fromTop) + sheen;
            return theme_.Gold(t * gain);
        });
}

void Ornaments::Outline(Canvas& canvas, Frame frame, float radius, float width, Color color) const
{
    canvas.Fill(
        Around(frame, 1),
        [=](float px, float py) {
            const float d = RoundBoxDistance(px, py, frame.x0, frame.y0, frame.x1, frame.y1, radius);
            return std::min(Coverage(d), Coverage(-d - width));
        },
        [=](float, float) { return color; });
}

void Ornaments::Shadow(Canvas& canvas, Frame frame, float radius, float spread, float opacity, float dy) const
{
    canvas.Fill(
        Around(frame, static_cast<int>(std::ceil(spread + std::fabs(dy))) + 1),
        [=](float px, float py) {
            const float d = RoundBoxDistance(px, py - dy, frame.x0, frame.y0, frame.x1, frame.y1, radius);
            // The frame is moved down by dy. Coverage is full at d ≤ -1 and fades to zero at d =
            // spread, scaled by opacity.
            return opacity * (1.0f - SmoothStep(-1.0f, spread, d));
        },
        [](float, float) {
            return Color{0.0f, 0.0f, 0.02f, 1.0f};
        });
}

void Ornaments::Recess(Canvas& canvas, Box box, float radius) const
{
    const Frame frame{static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.Right()),
                      static_cast<float>(box.Bottom())};
    const auto distance = [=](float px, float py) {
        return RoundBoxDistance(px, py, frame.x0, frame.y0, frame.x1, frame.y1, radius);
    };
    canvas.Fill(
        box, [=](float px, float py) { return Coverage(distance(px, py)); },
        [=, this](float px, float py) {
            // `depth` is positive inside. `underTop` falls to about 0.37 five pixels below the
            // top, and `rim` darkens within a few pixels of the edge.
            const float depth = -distance(px, py);
            const float underTop = std::exp(-(py - frame.y0) / 5.0f);
            const float rim = std::exp(-depth / 2.5f);
            const float texture = 0.85f + 0.3f * FractalNoise(px / 30.0f, py / 18.0f, 3, 5u);
            const float light = (0.6f * texture) * (1.0f - 0.55f * underTop) * (1.0f - 0.35f * rim);
            return theme_.Stone(light);
        });
    // A dark outline on the edge first, then a faint gold one inset by 3 pixels.
    Outline(canvas, frame, radius, 1.0f, Color{0.0f, 0.0f, 0.02f, 0.75f});
    const Frame inner{frame.x0 + 3.0f, frame.y0 + 3.0f, frame.x1 - 3.0f, frame.y1 - 3.0f};
    // The inner radius shrinks by the inset to stay concentric, but not below 1.
    Outline(canvas, inner, std::max(radius - 3.0f, 1.0f), 1.0f, WithAlpha(theme_.Gold(0.6f), 0.12f));
    // The lower lip of the recess catches the light.
    const int inset = static_cast<int>(std::ceil(radius));
    // A one-pixel gold row just below the box, inset by the rounded corners on each side: radius 6
    // and width 100 give 88 pixels.
    canvas.FillBox(Box{box.x + inset, box.Bottom(), box.w - 2 * inset, 1}, WithAlpha(theme_.Gold(0.6f), 0.35f));
}

void Ornaments::Diamond(Canvas& canvas, float cx, float cy, float halfDiagonal, float gain) const
{
    const Frame frame{cx - halfDiagonal, cy - halfDiagonal, cx + halfDiagonal, cy + halfDiagonal};
    // A dark diamond 0.8 pixels larger is drawn first, so it shows as an outline around the gold
    // one.
    canvas.Fill(
        Around(frame, 1),
        [=](float px, float py) { return Coverage(DiamondDistance(px, py, cx, cy, halfDiagonal + 0.8f)); },
        [](float, float) {
            return Color{0.0f, 0.0f, 0.02f, 0.8f};
        });
    canvas.Fill(
        Around(frame, 1), [=](float px, float py) { return Coverage(DiamondDistance(px, py, cx, cy, halfDiagonal)); },
        [=, this](float px, float py) {
            // Facets: the upper-left faces are lit, the lower-right in shade.
            const float lit = (px - cx) + (py - cy) < 0.0f ? 0.9f : 0.5f;
            return theme_.Gold(lit * gain);
        });
}

void Ornaments::TaperedLine(Canvas& canvas, float x0, float x1, float y, float thickness, float gain) const
{
    const float left = std::min(x0, x1);
    const float right = std::max(x0, x1);
    canvas.Fill(
        Box{static_cast<int>(left) - 1, static_cast<int>(y - thickness) - 2, static_cast<int>(right - left) + 3,
            static_cast<int>(thickness * 2) + 4},
        [=](float px, float py) {
            // `along` is 0 at x0 and 1 at x1, where the half-thickness is 15% of that at x0:
            // thickness 4 gives 2 at x0 and 0.3 at x1.
            const float along = std::clamp((px - x0) / (x1 - x0), 0.0f, 1.0f);
            const float half = thickness * 0.5f * (1.0f - along * 0.85f);
            const float inside = std::min(px - left, right - px);
            // `inside` ramps the coverage over one pixel at each end.
            return Coverage(std::fabs(py - y) - half) * std::clamp(inside, 0.0f, 1.0f);
        },
        [=, this](float, float py) { return theme_.Gold((py < y ? 0.85f : 0.6f) * gain); });
}

void Ornaments::GoldLettering(Canvas& canvas, const TextMask& text, int left, int top, float glow, float gain,
                              float opacity) const
{
    const Mask& mask = text.mask;
    const Box ink = mask.Ink();
    // Layers are painted in order: glow, drop-shadow rim, rim, gold face, then the lit upper edge;
    // each later layer covers the earlier ones.
    if (glow > 0.0f) {
        mask.Blurred(2).PaintOnto(
            canvas, left, top, [this](float, float) { return Lighten(theme_.accent, 0.2f); }, glow * opacity);
    }
    const Color dark{0.02f, 0.01f, 0.03f, 1.0f};
    // The drop shadow is the rim moved one pixel down.
    mask.Grown(1).Shifted(0, 1).PaintOnto(
        canvas, left, top, [=](float, float) { return dark; }, 0.75f * opacity);
    mask.Grown(1).PaintOnto(
        canvas, left, top, [=](float, float) { return dark; }, 0.55f * opacity);
    const float inkTop = static_cast<float>(top + ink.y);
    // The max keeps the gradient from dividing by zero when the mask has no ink.
    const float inkHeight = static_cast<float>(std::max(ink.h, 1));
    mask.PaintOnto(
        canvas, left, top,
        [=, this](float, float py) {
            const float down = (py - inkTop) / inkHeight;
            // The gold lightness runs from 0.98 at the top of the ink to 0.56 at its bottom.
            return theme_.Gold((0.98f - 0.42f * down) * gain);
        },
        opacity);
    // Subtracting the copy moved one pixel down leaves only pixels whose upper neighbour is empty:
    // the top edges of the strokes.
    mask.Minus(mask.Shifted(0, 1))
        .PaintOnto(
            canvas, left, top, [this](float, float) { return Lighten(theme_.accent, 0.85f); }, 0.45f * opacity);
}

void Ornaments::CarvedLettering(Canvas& canvas, const TextMask& text, int left, int top, float opacity) const
{
    const Mask& mask = text.mask;
    // The light copy moved one pixel down shows below the dark hollow painted over it.
    mask.Shifted(0, 1).PaintOnto(
        canvas, left, top, [this](float, float) { return Lighten(theme_.Stone(2.2f), 0.2f); }, 0.5f * opacity);
    mask.PaintOnto(
        canvas, left, top,
        [](float, float) {
            return Color{0.0f, 0.0f, 0.02f, 1.0f};
        },
        0.7f * opacity);
}

Placement CentreText(const TextMask& text, float cx, float cy, int capHeight)
{
    const Box ink = text.mask.Ink();
    // Puts the centre of the ink on cx: ink x 2 and w 40 with cx 100 give left 100 - 22 = 78.
    const int left = static_cast<int>(std::lround(cx - (ink.x + ink.w * 0.5f)));
    // Places the baseline half a cap height below cy, then converts it to the mask's top via
    // baselineY.
    const int baseline = static_cast<int>(std::lround(cy + capHeight * 0.5f));
    return Placement{left, baseline - text.baselineY};
}

}  // namespace artwork
