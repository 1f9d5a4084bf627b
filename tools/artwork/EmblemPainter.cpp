#include "tools/artwork/EmblemPainter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/common/Utf8.h"
#include "tools/artwork/Geometry.h"

namespace artwork {

namespace {

// DejaVu Serif's capitals stand about 0.73 of the em.
constexpr float kCapsPerEm = 0.73f;

std::string Initial(const std::string& name)
{
    const std::u32string text = platform::utf8::DecodeTrusted(ToUpper(name));
    for (char32_t c : text) {
        if (c != U' ') return platform::utf8::Encode(std::u32string(1, c));
    }
    return "?";
}

}  // namespace

EmblemPainter::EmblemPainter(const Ornaments& ornaments, const Font& letters) : ornaments_(ornaments), letters_(letters)
{
}

void EmblemPainter::Paint(Canvas& canvas, float cx, float cy, float radius, bool lit) const
{
    const Theme& theme = ornaments_.Colors();
    const float gain = lit ? 1.18f : 1.0f;
    const Box box{static_cast<int>(std::floor(cx - radius)) - 1, static_cast<int>(std::floor(cy - radius)) - 1,
                  static_cast<int>(std::ceil(radius * 2)) + 3, static_cast<int>(std::ceil(radius * 2)) + 3};
    const float ringOuter = radius - 0.7f;
    const float ringWidth = std::max(1.5f, radius * 0.2f);
    const float jewel = ringOuter - ringWidth;

    // Dark rim, so the disc stands off any background.
    canvas.Fill(
        box, [=](float px, float py) { return Coverage(CircleDistance(px, py, cx, cy, radius)); },
        [](float, float) {
            return Color{0.05f, 0.03f, 0.02f, 1.0f};
        });
    // The gold ring, lit from the upper left.
    canvas.Fill(
        box,
        [=](float px, float py) {
            const float d = CircleDistance(px, py, cx, cy, ringOuter);
            return std::min(Coverage(d), Coverage(-d - ringWidth));
        },
        [=, &theme](float px, float py) {
            const float length = std::max(std::hypot(px - cx, py - cy), 0.001f);
            const float facing = -((px - cx) + (py - cy)) / length * 0.7071f;
            const float across = std::clamp((ringOuter - length) / ringWidth, 0.0f, 1.0f);
            const float ridge = 1.0f - std::fabs(2.0f * across - 1.0f);
            return theme.Gold((0.5f + 0.28f * facing + 0.2f * ridge) * gain);
        });
    // The jewel: deep blue, brightest towards the upper left.
    const Color gem = Mix(theme.base, Rgb(0x4d5ad6), 0.62f);
    canvas.Fill(
        box, [=](float px, float py) { return Coverage(CircleDistance(px, py, cx, cy, jewel)); },
        [=](float px, float py) {
            const float d = std::hypot(px - (cx - jewel * 0.3f), py - (cy - jewel * 0.35f)) / (jewel * 1.6f);
            const Color core = lit ? Lighten(gem, 0.3f) : Lighten(gem, 0.12f);
            return Mix(core, Scale(gem, 0.3f), std::clamp(d, 0.0f, 1.0f));
        });
    // A thin shadow where the ring overhangs the jewel.
    canvas.Fill(
        box,
        [=](float px, float py) {
            const float d = CircleDistance(px, py, cx, cy, jewel);
            return std::min(Coverage(d), Coverage(-d - 0.9f)) * 0.6f;
        },
        [](float, float) {
            return Color{0.0f, 0.0f, 0.03f, 1.0f};
        });

    if (radius >= 16.0f) {
        // Larger sizes have room for a fine gold line inside the jewel.
        canvas.Fill(
            box,
            [=](float px, float py) {
                const float d = CircleDistance(px, py, cx, cy, jewel - radius * 0.1f);
                return std::min(Coverage(d), Coverage(-d - 0.8f)) * 0.55f;
            },
            [=, &theme](float, float py) { return theme.Gold((py < cy ? 0.75f : 0.5f) * gain); });
    }

    const float capHeight = jewel * 1.2f;
    const float pixelSize = capHeight / kCapsPerEm;
    const TextMask letter = letters_.Render(Initial(theme.name), pixelSize, 0.0f, 4);
    // Centred by its ink, so that accents and tails stay inside the disc.
    const Box ink = letter.mask.Ink(0.3f);
    const Placement at{static_cast<int>(std::lround(cx - (ink.x + ink.w * 0.5f))),
                       static_cast<int>(std::lround(cy - (ink.y + ink.h * 0.5f)))};
    if (radius >= 12.0f) {
        ornaments_.GoldLettering(canvas, letter, at.left, at.top, 0.0f, gain * 1.05f);
    } else {
        // At the smallest sizes a rim would swallow the letter; a drop
        // shadow alone keeps it readable.
        letter.mask.Shifted(0, 1).PaintOnto(
            canvas, at.left, at.top,
            [](float, float) {
                return Color{0.0f, 0.0f, 0.03f, 1.0f};
            },
            0.6f);
        letter.mask.PaintOnto(canvas, at.left, at.top,
                              [&theme, gain](float, float) { return theme.Gold(0.9f * gain); });
    }
    // A glint on the jewel's upper left.
    canvas.Fill(
        box,
        [=](float px, float py) {
            const float d = EllipseDistance(px, py, cx - jewel * 0.35f, cy - jewel * 0.5f, jewel * 0.45f,
                                            jewel * 0.22f);
            return (1.0f - SmoothStep(-jewel * 0.2f, 0.5f, d)) * 0.22f;
        },
        [](float, float) {
            return Color{1.0f, 1.0f, 1.0f, 1.0f};
        });
}

Canvas EmblemPainter::Icon(int size) const
{
    Canvas icon(size, size);
    const float half = size * 0.5f;
    Paint(icon, half, half, half, false);
    return icon;
}

}  // namespace artwork
