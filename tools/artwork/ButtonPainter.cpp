/*
 * Paints button faces for three looks, normal, hover and pressed, each on a copy of the given
 * backdrop so the caller's canvas is left alone. Play paints its own gold-rimmed crimson field;
 * Labelled and Support share the plate painted by PaintPlaque; Caption paints the small close and
 * minimise buttons. The look raises or lowers the metal and field brightness, and a pressed look
 * moves the content down one pixel and adds a shadow under the upper rim. Colours come from the
 * theme held by the ornaments.
 */
#include "tools/artwork/ButtonPainter.h"

#include <algorithm>
#include <cmath>

#include "tools/artwork/Geometry.h"

namespace artwork {

namespace {

// How much a look brightens the metal and how far a pressed face sinks.
float MetalGain(Look look)
{
    if (look == Look::Hover) return 1.15f;
    if (look == Look::Down) return 0.85f;
    return 1.0f;
}

// A pressed face moves its label or glyph one pixel down.
int Sink(Look look) { return look == Look::Down ? 1 : 0; }

float Width(const Canvas& c) { return static_cast<float>(c.Width()); }
float Height(const Canvas& c) { return static_cast<float>(c.Height()); }

}  // namespace

ButtonPainter::ButtonPainter(const Ornaments& ornaments, const Font& serifBold)
    : ornaments_(ornaments), serifBold_(serifBold)
{
}

Canvas ButtonPainter::Play(const Canvas& backdrop, Look look) const
{
    const Theme& theme = ornaments_.Colors();
    Canvas face = backdrop;
    const float w = Width(face);
    const float h = Height(face);
    const float gain = MetalGain(look);

    ornaments_.Outline(face, Frame{0, 0, w, h}, 11.0f, 1.2f, Color{0.03f, 0.01f, 0.01f, 1.0f});
    ornaments_.GoldRing(face, Frame{1, 1, w - 1, h - 1}, 10.0f, 4.0f, gain);
    ornaments_.Outline(face, Frame{4.5f, 4.5f, w - 4.5f, h - 4.5f}, 7.0f, 1.0f, Color{0.05f, 0.01f, 0.01f, 0.9f});

    // The crimson field, brightest under the label, with a glassy upper half.
    const Frame field{5.5f, 5.5f, w - 5.5f, h - 5.5f};
    Color red = theme.play;
    if (look == Look::Hover) red = Lighten(Scale(red, 1.22f), 0.08f);
    if (look == Look::Down) red = Scale(red, 0.72f);
    face.Fill(
        Box{0, 0, face.Width(), face.Height()},
        [=](float px, float py) {
            return Coverage(RoundBoxDistance(px, py, field.x0, field.y0, field.x1, field.y1, 6.0f));
        },
        [=](float px, float py) {
            // Distance from a centre a little below the middle, scaled to the face; it is clamped
            // to 1, so the corners just take the darkest colour.
            const float dx = (px - w * 0.5f) / (w * 0.55f);
            const float dy = (py - h * 0.52f) / (h * 0.55f);
            const float d = std::clamp(std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            const float grain = 0.03f * (ValueNoise(px / 3.0f, py / 3.0f, 41u) - 0.5f);
            // Squaring d keeps the centre bright for longer: at d = 0.5 the mix is only a quarter
            // of the way to the darkest red, 32 percent of the base.
            return Scale(Mix(Lighten(red, 0.1f), Scale(red, 0.32f), d * d), 1.0f + grain);
        });
    if (look != Look::Down) {
        face.Fill(
            Box{0, 0, face.Width(), face.Height() / 2},
            [=](float px, float py) {
                // The gloss box ends at 0.48 of the height; its weight is 0.16 at the field's top
                // and falls by 0.12 over 0.45 of the height, to about 0.04 near its bottom.
                const float d = RoundBoxDistance(px, py, field.x0 + 1, field.y0 + 1, field.x1 - 1, h * 0.48f, 5.0f);
                return Coverage(d) * (0.16f - 0.12f * (py - field.y0) / (h * 0.45f));
            },
            [](float, float) {
                return Color{1.0f, 0.95f, 0.9f, 1.0f};
            });
    } else {
        // A sunk face lies in the shadow of its upper rim.
        face.Fill(
            Box{0, 0, face.Width(), face.Height()},
            [=](float px, float py) {
                const float d = RoundBoxDistance(px, py, field.x0, field.y0, field.x1, field.y1, 6.0f);
                // The shadow is 0.55 on the field's top edge and about 0.2 four pixels lower.
                return Coverage(d) * 0.55f * std::exp(-(py - field.y0) / 4.0f);
            },
            [](float, float) {
                return Color{0.0f, 0.0f, 0.0f, 1.0f};
            });
    }

    const TextMask label = serifBold_.Render("PLAY", 27.0f, 2.0f);
    const int caps = serifBold_.CapHeight(27.0f);
    // The label sits three pixels above the middle to leave room for the flourish under it.
    const float cy = h * 0.5f - 3.0f + Sink(look);
    const Placement at = CentreText(label, w * 0.5f, cy, caps);
    // Hover lights the label up, pressed dims it and takes its glow away.
    const float glow = look == Look::Hover ? 0.75f : (look == Look::Down ? 0.0f : 0.35f);
    const float labelGain = look == Look::Hover ? 1.12f : (look == Look::Down ? 0.78f : 1.0f);
    ornaments_.GoldLettering(face, label, at.left, at.top, glow, labelGain, look == Look::Down ? 0.85f : 1.0f);

    // A small flourish under the word.
    const float lineY = cy + caps * 0.5f + 7.5f;
    const float cx = w * 0.5f;
    ornaments_.TaperedLine(face, cx - 5.0f, cx - 26.0f, lineY, 1.6f, labelGain * 0.95f);
    ornaments_.TaperedLine(face, cx + 5.0f, cx + 26.0f, lineY, 1.6f, labelGain * 0.95f);
    ornaments_.Diamond(face, cx, lineY, 2.6f, labelGain);
    return face;
}

void ButtonPainter::PaintPlaque(Canvas& canvas, Look look) const
{
    const Theme& theme = ornaments_.Colors();
    const float w = Width(canvas);
    const float h = Height(canvas);
    // Same layering as the Play rim on a smaller scale: dark line, gold ring one pixel in, field
    // 3.2 pixels in.
    ornaments_.Outline(canvas, Frame{0, 0, w, h}, 6.0f, 1.2f, Color{0.02f, 0.01f, 0.03f, 1.0f});
    ornaments_.GoldRing(canvas, Frame{1, 1, w - 1, h - 1}, 5.0f, 2.2f, MetalGain(look));

    const Frame field{3.2f, 3.2f, w - 3.2f, h - 3.2f};
    float light = 1.0f;
    if (look == Look::Hover) light = 1.45f;
    if (look == Look::Down) light = 0.7f;
    // Top and bottom of the field are both scaled by the look, so hover brightens and pressing
    // darkens the whole gradient.
    const Color top = Scale(Mix(theme.base, Rgb(0x3a4aa8), 0.45f), light);
    const Color bottom = Scale(theme.base, 0.75f * light);
    canvas.Fill(
        Box{0, 0, canvas.Width(), canvas.Height()},
        [=](float px, float py) {
            return Coverage(RoundBoxDistance(px, py, field.x0, field.y0, field.x1, field.y1, 3.0f));
        },
        [=](float px, float py) {
            const float down = std::clamp((py - field.y0) / (field.y1 - field.y0), 0.0f, 1.0f);
            const float grain = 0.05f * (FractalNoise(px / 14.0f, py / 4.0f, 2, 23u) - 0.5f);
            return Scale(Mix(top, bottom, down), 1.0f + grain);
        });
    if (look == Look::Down) {
        // A pressed plaque gets a shadow under its upper rim and returns early, so it has no
        // glint.
        canvas.Fill(
            Box{0, 0, canvas.Width(), canvas.Height()},
            [=](float px, float py) {
                const float d = RoundBoxDistance(px, py, field.x0, field.y0, field.x1, field.y1, 3.0f);
                return Coverage(d) * 0.5f * std::exp(-(py - field.y0) / 3.0f);
            },
            [](float, float) {
                return Color{0.0f, 0.0f, 0.0f, 1.0f};
            });
        return;
    }
    // A thin glint along the upper inside edge.
    canvas.FillBox(Box{static_cast<int>(field.x0) + 3, static_cast<int>(field.y0) + 1,
                       canvas.Width() - 2 * (static_cast<int>(field.x0) + 3), 1},
                   Color{1.0f, 1.0f, 1.0f, look == Look::Hover ? 0.16f : 0.09f});
}

Canvas ButtonPainter::Labelled(const Canvas& backdrop, const std::string& label, Look look) const
{
    Canvas face = backdrop;
    PaintPlaque(face, look);
    const float size = 15.0f;
    const TextMask text = serifBold_.Render(label, size, 0.6f, 5);
    const int caps = serifBold_.CapHeight(size);
    // The label is centred on its capital height and moves down a pixel when pressed.
    const Placement at = CentreText(text, Width(face) * 0.5f, Height(face) * 0.5f + Sink(look), caps);
    const float glow = look == Look::Hover ? 0.45f : 0.0f;
    const float gain = look == Look::Hover ? 1.15f : (look == Look::Down ? 0.8f : 1.0f);
    ornaments_.GoldLettering(face, text, at.left, at.top, glow, gain, look == Look::Down ? 0.8f : 1.0f);
    return face;
}

Canvas ButtonPainter::Support(const Canvas& backdrop, Look look) const
{
    const Theme& theme = ornaments_.Colors();
    Canvas face = backdrop;
    // Hover and pressed both light the plaque up; pressed also sinks it.
    PaintPlaque(face, look == Look::Normal ? Look::Normal : Look::Hover);
    const float cx = Width(face) * 0.5f;
    const float cy = Height(face) * 0.5f + Sink(look);
    const float radius = 10.5f;
    const float gain = look == Look::Normal ? 1.0f : (look == Look::Hover ? 1.15f : 1.25f);
    // A dark disc half a pixel lower and slightly wider than the ring acts as its drop shadow.
    face.Fill(
        Box{0, 0, face.Width(), face.Height()},
        [=](float px, float py) { return Coverage(CircleDistance(px, py, cx, cy + 0.5f, radius + 0.6f)); },
        [](float, float) {
            return Color{0.02f, 0.01f, 0.03f, 0.7f};
        });
    face.Fill(
        Box{0, 0, face.Width(), face.Height()},
        [=](float px, float py) {
            const float d = CircleDistance(px, py, cx, cy, radius);
            // Covers only a band 1.8 pixels wide just inside the radius, so the ring is a hollow
            // circle.
            return std::min(Coverage(d), Coverage(-d - 1.8f));
        },
        [=, &theme](float px, float py) {
            // Cosine of the angle between the pixel's direction from the centre and the upper
            // left: 1 at the upper left, -1 at the lower right. The gold therefore runs from 0.87
            // down to 0.37 of full, times the gain. The floor of 0.001 avoids dividing by zero at
            // the centre.
            const float facing = -((px - cx) + (py - cy)) / std::max(std::hypot(px - cx, py - cy), 0.001f) * 0.7071f;
            return theme.Gold((0.62f + 0.25f * facing) * gain);
        });
    if (look != Look::Normal) {
        face.Fill(
            Box{0, 0, face.Width(), face.Height()},
            [=](float px, float py) { return Coverage(CircleDistance(px, py, cx, cy, radius - 1.8f)) * 0.18f; },
            [&theme](float, float) { return Lighten(theme.accent, 0.3f); });
    }
    const float size = 17.0f;
    const TextMask mark = serifBold_.Render("?", size, 0.0f, 5);
    const Box ink = mark.mask.Ink();
    // The question mark is centred on its own ink box, both ways, rather than on a cap height.
    const Placement at{static_cast<int>(std::lround(cx - (ink.x + ink.w * 0.5f))),
                       static_cast<int>(std::lround(cy - (ink.y + ink.h * 0.5f)))};
    ornaments_.GoldLettering(face, mark, at.left, at.top, 0.0f, gain);
    return face;
}

Canvas ButtonPainter::Caption(const Canvas& backdrop, CaptionGlyph glyph, Look look) const
{
    const Theme& theme = ornaments_.Colors();
    Canvas face = backdrop;
    const float w = Width(face);
    const float h = Height(face);
    Color red = theme.caption;
    if (look == Look::Hover) red = Lighten(Scale(red, 1.25f), 0.1f);
    if (look == Look::Down) red = Scale(red, 0.65f);

    ornaments_.Outline(face, Frame{0.5f, 0.5f, w - 0.5f, h - 0.5f}, 3.5f, 1.0f, Color{0.04f, 0.01f, 0.01f, 1.0f});
    face.Fill(
        Box{0, 0, face.Width(), face.Height()},
        [=](float px, float py) { return Coverage(RoundBoxDistance(px, py, 1.5f, 1.5f, w - 1.5f, h - 1.5f, 2.5f)); },
        [=](float, float py) {
            // Runs from 0 at the field's top to 1 at its bottom, shading the red from lightened to
            // 55 percent.
            const float down = (py - 1.5f) / (h - 3.0f);
            return Mix(Lighten(red, 0.18f), Scale(red, 0.55f), down);
        });
    // A gold hairline rim and, unless pressed, a glint on the upper half.
    ornaments_.Outline(face, Frame{1.5f, 1.5f, w - 1.5f, h - 1.5f}, 2.5f, 1.0f,
                       WithAlpha(theme.Gold(look == Look::Hover ? 0.85f : 0.62f), 0.55f));
    if (look != Look::Down) {
        face.FillBox(Box{3, 3, face.Width() - 6, 1}, Color{1.0f, 1.0f, 1.0f, 0.18f});
    }

    const float s = static_cast<float>(Sink(look));
    const Color ink = look == Look::Hover ? Color{1.0f, 1.0f, 1.0f, 1.0f}
                                          : (look == Look::Down ? Rgb(0xcdbfa6) : Rgb(0xf6ecd6));
    const auto strokes = [=](float px, float py) {
        // Close is an X of two diagonals from (7, 7) to (14, 14); any other glyph is a single bar
        // across row 14.5. All strokes move down by the sink.
        if (glyph == CaptionGlyph::Close) {
            return std::min(SegmentDistance(px, py, 7.0f, 7.0f + s, 14.0f, 14.0f + s, 1.15f),
                            SegmentDistance(px, py, 14.0f, 7.0f + s, 7.0f, 14.0f + s, 1.15f));
        }
        return SegmentDistance(px, py, 6.5f, 14.5f + s, 14.5f, 14.5f + s, 1.2f);
    };
    face.Fill(
        Box{0, 0, face.Width(), face.Height()},
        [=](float px, float py) { return Coverage(strokes(px, py - 1.0f)) * 0.6f; },
        [](float, float) {
            return Color{0.1f, 0.0f, 0.0f, 1.0f};
        });
    face.Fill(
        Box{0, 0, face.Width(), face.Height()}, [=](float px, float py) { return Coverage(strokes(px, py)); },
        [=](float, float) { return ink; });
    return face;
}

}  // namespace artwork
