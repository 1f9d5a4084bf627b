/*
 * Paints the launcher window's background by layering passes onto one black canvas in a fixed
 * order: a stone texture over the whole window, then the title strip, news panel, lower band, gold
 * frame, button sockets, wordmark and rune line. Each pass paints over the ones before it, so the
 * order matters; the frame comes after the panel and band so its gold bars sit on top of their
 * fills. Every pass takes its colours from the theme held by the ornaments and its positions from
 * the layout. The painter only keeps references to the layout, ornaments, emblem painter and font,
 * so those must outlive it.
 */
#include "tools/artwork/BackgroundPainter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/artwork/Geometry.h"
#include "tools/artwork/Layout.h"
#include "tools/artwork/RuneScript.h"

namespace artwork {

namespace {

using namespace layout;

// Row positions of the horizontal bars; the divider covers three rows (510, 511, 512), so the band
// begins at 513, just below it.
constexpr int kFrameTop = 27;     // the gold bar under the title strip
constexpr int kDividerTop = 510;  // the gold bar under the news panel
constexpr int kBandTop = 513;     // the stone band with the buttons
constexpr int kFrameWidth = 3;

// Weight function that gives every pixel full weight, so a fill covers its box with the colour
// function's result.
float Always(float, float) { return 1.0f; }

// Turns an integer box into float edges, taking the far edges from Right() and Bottom().
Frame FrameOf(Box box)
{
    return Frame{static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.Right()),
                 static_cast<float>(box.Bottom())};
}

// A negative amount shrinks the frame; Grow(edge, -1) insets every side by one pixel.
Frame Grow(Frame f, float by) { return Frame{f.x0 - by, f.y0 - by, f.x1 + by, f.y1 + by}; }

}  // namespace

// Only references are stored, so nothing is copied and the four arguments must stay alive as long
// as the painter.
BackgroundPainter::BackgroundPainter(const Layout& layout, const Ornaments& ornaments, const EmblemPainter& emblem,
                                     const Font& serifBold)
    : layout_(layout), ornaments_(ornaments), emblem_(emblem), serifBold_(serifBold)
{
}

Canvas BackgroundPainter::Paint() const
{
    // Starts opaque black; every later pass paints over what is already there.
    Canvas canvas(layout_.windowWidth, layout_.windowHeight, Color{0, 0, 0, 1});
    PaintStone(canvas);
    PaintTitleStrip(canvas);
    PaintNewsPanel(canvas);
    PaintLowerBand(canvas);
    PaintFrame(canvas);
    PaintSockets(canvas);
    PaintWordmark(canvas);
    PaintRunes(canvas);
    return canvas;
}

void BackgroundPainter::PaintStone(Canvas& canvas) const
{
    const Theme& theme = ornaments_.Colors();
    // Dusk is half the base colour and half a purple, so even at full hue weight the stone moves
    // only 30 percent of the way toward that purple.
    const Color dusk = Mix(theme.base, Rgb(0x3a1f4f), 0.5f);
    canvas.Fill(Box{0, 0, layout_.windowWidth, layout_.windowHeight}, Always, [&](float px, float py) {
        // Three noise layers at different scales: broad mottling, finer veins and per-pixel grain.
        // Each is centred by subtracting 0.5, so with all three at 0.5 the light is exactly 1.3.
        const float mottle = FractalNoise(px / 70.0f, py / 48.0f, 5, 3u);
        const float vein = FractalNoise(px / 16.0f, py / 11.0f, 3, 9u);
        const float grain = Grain(static_cast<int>(px), static_cast<int>(py), 1u);
        const float light = 1.3f + 1.0f * (mottle - 0.5f) + 0.45f * (vein - 0.5f) + 0.12f * (grain - 0.5f);
        // SmoothStep turns slow, broad noise into patches of dusk; the factor 0.6 caps how far a
        // patch leans toward dusk.
        const float hue = SmoothStep(0.35f, 0.75f, FractalNoise(px / 120.0f, py / 90.0f, 3, 77u));
        return Scale(Mix(theme.base, dusk, hue * 0.6f), light);
    });
}

void BackgroundPainter::PaintTitleStrip(Canvas& canvas) const
{
    const Theme& theme = ornaments_.Colors();
    // Dark brushed metal, lighter at the top edge; calm under the title so
    // that the white title text reads cleanly.
    canvas.Fill(Box{0, 0, layout_.windowWidth, kFrameTop}, Always, [&](float px, float py) {
        // Runs from 0 on the top row toward 1 at the gold bar, so the light falls from about 1.95
        // to about 1.0 down the strip.
        const float down = py / kFrameTop;
        // Stretching the noise 90 pixels across but only 1.3 down gives horizontal streaks like
        // brushed metal.
        const float brushed = 0.06f * (ValueNoise(px / 90.0f, py / 1.3f, 17u) - 0.5f);
        const float grain = 0.025f * (Grain(static_cast<int>(px), static_cast<int>(py), 2u) - 0.5f);
        const float light = 1.95f - 0.95f * SmoothStep(0.0f, 1.0f, down) + brushed + grain;
        return theme.Stone(light);
    });
    // The window's own edge: a gold rim that follows the rounded corners.
    const Frame edge{0, 0, static_cast<float>(layout_.windowWidth), static_cast<float>(layout_.windowHeight) + 20.0f};
    // The rim's frame reaches 20 pixels below the window, so its lower rounded corners fall off
    // the canvas and only the top corners and the sides show the curve.
    ornaments_.Outline(canvas, edge, kCornerRadius, 1.0f, theme.Gold(0.5f));
    // Inset by one pixel with a radius one smaller, so the second rim stays concentric with the
    // first.
    ornaments_.Outline(canvas, Grow(edge, -1.0f), kCornerRadius - 1.0f, 1.0f, WithAlpha(theme.Gold(0.9f), 0.35f));
    // A faint shadow above the gold bar sets the strip off from the panel.
    canvas.Fill(
        Box{0, kFrameTop - 4, layout_.windowWidth, 4},
        [](float, float py) { return (py - (kFrameTop - 4)) / 4.0f * 0.35f; },
        [](float, float) {
            // The weight alone sets the shadow: from zero on row 23 it rises by 0.0875 a row to
            // 0.2625 on row 26, just above the bar.
            return Color{0, 0, 0, 1};
        });
}

void BackgroundPainter::PaintNewsPanel(Canvas& canvas) const
{
    const Theme& theme = ornaments_.Colors();
    // The browser covers this area; it shows only for a moment before the
    // page paints, so it is a plain dark field with the emblem sunk in it.
    const float cx = layout_.newsPanel.x + layout_.newsPanel.w * 0.5f;
    // Panel centre, used both for the vignette and to centre the emblem.
    const float cy = layout_.newsPanel.y + layout_.newsPanel.h * 0.5f;
    canvas.Fill(layout_.newsPanel, Always, [&](float px, float py) {
        // Distances are scaled by more than half the panel, so a side edge lies at about 0.83 and
        // a top edge at about 0.71. The corners sum past 1 and clamp, giving half the centre's
        // light.
        const float dx = (px - cx) / (layout_.newsPanel.w * 0.6f);
        const float dy = (py - cy) / (layout_.newsPanel.h * 0.7f);
        const float vignette = 1.0f - 0.5f * std::min(1.0f, dx * dx + dy * dy);
        return theme.Stone(0.75f * vignette);
    });
    // The emblem is painted centred in its own 200 by 200 canvas, then drawn 100 pixels up and
    // left of the panel centre so that the two centres coincide, at a weight of 0.12.
    Canvas seal(200, 200);
    emblem_.Paint(seal, 100.0f, 100.0f, 96.0f, false);
    canvas.Draw(seal, static_cast<int>(cx) - 100, static_cast<int>(cy) - 100, 0.12f);
}

void BackgroundPainter::PaintFrame(Canvas& canvas) const
{
    const Theme& theme = ornaments_.Colors();
    // Three-pixel gold ring with square corners, from the title bar to the bottom of the window.
    ornaments_.GoldRing(
        canvas, Frame{0, kFrameTop, static_cast<float>(layout_.windowWidth), static_cast<float>(layout_.windowHeight)},
        0.0f, kFrameWidth);
    // The bar between the news panel and the band below, lit from above.
    const float shades[] = {0.86f, 0.64f, 0.34f};
    // One fill per row of the divider, bright on top and dark at the bottom. The box spans columns
    // 1 to width minus 2 and leaves the outer columns to the ring.
    for (int row = 0; row < 3; ++row) {
        canvas.Fill(Box{1, kDividerTop + row, layout_.windowWidth - 2, 1}, Always, [&, row](float px, float py) {
            const float sheen = 0.08f * (ValueNoise(px / 9.0f, py / 3.0f, 11u) - 0.5f);
            return theme.Gold(shades[row] + sheen);
        });
    }
    // Gold studs where the bars meet the sides.
    for (float x : {1.5f, layout_.windowWidth - 1.5f}) {
        ornaments_.Diamond(canvas, x, kDividerTop + 1.5f, 3.0f);
        ornaments_.Diamond(canvas, x, kFrameTop + 1.5f, 3.0f);
    }
}

void BackgroundPainter::PaintLowerBand(Canvas& canvas) const
{
    const Theme& theme = ornaments_.Colors();
    // The band lies inside the three-pixel frame on the left, right and bottom, and starts just
    // under the divider.
    const Box band{kFrameWidth, kBandTop, layout_.windowWidth - 2 * kFrameWidth,
                   layout_.windowHeight - kFrameWidth - kBandTop};
    // Worked stone: a faint lattice cut into it, each groove dark on its
    // upper side and lit on its lower side.
    canvas.Fill(
        band,
        [](float px, float py) {
            // Grooves run along both diagonals every 26 pixels. Adding 2600, a multiple of 26,
            // keeps the fmod argument positive without moving the lattice, since fmod keeps the
            // sign of its first argument.
            const float a = std::fmod(px + py, 26.0f);
            const float b = std::fmod(px - py + 2600.0f, 26.0f);
            // Distance from the nearer groove centre; the weight is 0.16 on a groove and fades to
            // nothing 1.2 pixels away.
            const float groove = std::min(std::fabs(a - 13.0f), std::fabs(b - 13.0f));
            return (1.0f - SmoothStep(0.0f, 1.2f, groove)) * 0.16f;
        },
        [](float, float) {
            return Color{0, 0, 0.02f, 1};
        });
    canvas.Fill(
        band,
        [](float px, float py) {
            // The same lattice moved by one pixel and lit in a pale accent, so each dark groove
            // has a light line beside it.
            const float a = std::fmod(px + py + 1.0f, 26.0f);
            const float b = std::fmod(px - py + 2599.0f, 26.0f);
            const float groove = std::min(std::fabs(a - 13.0f), std::fabs(b - 13.0f));
            return (1.0f - SmoothStep(0.0f, 1.0f, groove)) * 0.07f;
        },
        [&theme](float, float) { return Lighten(theme.accent, 0.3f); });
    // Shade under the divider bar and along the sides: the band sits a
    // little deeper than the frame around it.
    canvas.Fill(
        band,
        [width = layout_.windowWidth, height = layout_.windowHeight](float px, float py) {
            // Each term decays with distance from an edge: on the band's top row underBar is 1,
            // giving 0.65, and six rows lower it is about 0.37, giving about 0.24. The cap of 0.7
            // keeps corners, where the terms add up, from going black.
            const float underBar = std::exp(-(py - kBandTop) / 6.0f);
            const float sides = std::exp(-std::min(px - kFrameWidth, width - kFrameWidth - px) / 6.0f);
            const float floor = std::exp(-(height - kFrameWidth - py) / 5.0f);
            return std::min(0.7f, 0.65f * underBar + 0.45f * sides + 0.35f * floor);
        },
        [](float, float) {
            return Color{0, 0, 0.02f, 1};
        });
}

void BackgroundPainter::PaintSockets(Canvas& canvas) const
{
    const Theme& theme = ornaments_.Colors();
    // The status strip is recessed before the sockets are drawn around it.
    ornaments_.Recess(canvas, kStatusStrip, 5.0f);

    // The Play button sits in a rounded socket ringed with gold, lit from
    // inside by a warm glow.
    const Frame play = FrameOf(layout_.play);
    // The shadow is drawn first so that the socket fill covers its inner part.
    ornaments_.Shadow(canvas, Grow(play, 6.0f), 16.0f, 4.0f, 0.6f, 1.5f);
    canvas.Fill(
        Box{layout_.play.x - 8, layout_.play.y - 8, layout_.play.w + 16, layout_.play.h + 16},
        [=](float px, float py) {
            // The socket is a rounded box six pixels larger than the button; the fill box reaches
            // eight pixels out, so the antialiased edge is not clipped.
            return Coverage(RoundBoxDistance(px, py, play.x0 - 6, play.y0 - 6, play.x1 + 6, play.y1 + 6, 16.0f));
        },
        [&](float px, float py) {
            const float d = RoundBoxDistance(px, py, play.x0, play.y0, play.x1, play.y1, 11.0f);
            // d is zero or below inside the button, so warmth is 1 there and falls to about 0.14
            // five pixels out, leaving the glow only close to the button.
            const float warmth = std::exp(-std::max(d, 0.0f) / 2.5f);
            return Mix(theme.Stone(0.35f), Mix(theme.play, theme.accent, 0.5f), 0.55f * warmth);
        });
    // The gold ring sits half a pixel outside the socket's edge, and a dark line two pixels inside
    // it marks where the button will sit.
    ornaments_.GoldRing(canvas, Grow(play, 6.5f), 16.5f, 2.0f);
    ornaments_.Outline(canvas, Grow(play, 4.5f), 14.5f, 1.0f, Color{0, 0, 0.02f, 0.8f});
    // Studs at the socket's four sides.
    ornaments_.Diamond(canvas, play.x0 + (play.x1 - play.x0) * 0.5f, play.y0 - 5.5f, 3.0f);
    ornaments_.Diamond(canvas, play.x0 + (play.x1 - play.x0) * 0.5f, play.y1 + 5.5f, 3.0f);
    ornaments_.Diamond(canvas, play.x0 - 5.5f, play.y0 + (play.y1 - play.y0) * 0.5f, 3.0f);
    ornaments_.Diamond(canvas, play.x1 + 5.5f, play.y0 + (play.y1 - play.y0) * 0.5f, 3.0f);

    // The smaller buttons get only a drop shadow, with no socket.
    for (Box button : {layout_.options, layout_.realm, layout_.support}) {
        ornaments_.Shadow(canvas, FrameOf(button), 6.0f, 3.5f, 0.75f, 1.5f);
    }
}

void BackgroundPainter::PaintWordmark(Canvas& canvas) const
{
    const Theme& theme = ornaments_.Colors();
    // The text shrinks one size at a time until its ink fits, stopping at 10; the ink may still be
    // wider at that size. The 80 pixels held back leave 40 on each side for the flourishes, which
    // reach 34 pixels past the ink. The first render passes 3.5 and the smaller ones 0.12 of the
    // size.
    const std::string word = ToUpper(theme.name);
    const float room = kWordmark.w - 80.0f;
    float size = 28.0f;
    TextMask text = serifBold_.Render(word, size, 3.5f, 8);
    while (text.mask.Ink().w > room && size > 10.0f) {
        size -= 1.0f;
        text = serifBold_.Render(word, size, size * 0.12f, 8);
    }
    const int caps = serifBold_.CapHeight(size);
    const float cx = kWordmark.x + kWordmark.w * 0.5f;
    const float cy = kWordmark.y + kWordmark.h * 0.5f - 1.0f;
    // Centres the text on its capital height rather than its full ink box, so letters that drop
    // below the line do not lift it.
    const Placement at = CentreText(text, cx, cy, caps);
    ornaments_.GoldLettering(canvas, text, at.left, at.top, 0.3f);

    const Box ink = text.mask.Ink();
    // The flourishes are measured from the inked letters, not from the mask's edges.
    const float left = static_cast<float>(at.left + ink.x);
    const float right = static_cast<float>(at.left + ink.Right());
    const float y = cy + 0.5f;
    // Each line runs from 8 to 30 pixels out from the text, with a diamond at 34 that caps it.
    ornaments_.TaperedLine(canvas, left - 8.0f, left - 30.0f, y, 2.0f);
    ornaments_.TaperedLine(canvas, right + 8.0f, right + 30.0f, y, 2.0f);
    ornaments_.Diamond(canvas, left - 34.0f, y, 2.5f);
    ornaments_.Diamond(canvas, right + 34.0f, y, 2.5f);
}

void BackgroundPainter::PaintRunes(Canvas& canvas) const
{
    const Theme& theme = ornaments_.Colors();
    // The server name in runes, repeated along the foot of the band.
    const int left = layout_.options.x;
    const int right = kStatusStrip.Right();
    const float height = 9.0f;
    const float stroke = 1.25f;
    const float gap = 3.0f;
    std::string line = theme.name;
    // Copies of the name are added while one more would still fit between the left edge of the
    // options button and the right edge of the status strip; one copy is kept even if it does not
    // fit.
    while (RuneScript::Render(line + " " + theme.name, height, stroke, gap, 0).mask.Width() < right - left) {
        line += " " + theme.name;
    }
    const TextMask runes = RuneScript::Render(line, height, stroke, gap, 4);
    const Box ink = runes.mask.Ink();
    // Centres the ink in the span: with left 100, right 500, ink.w 300 and ink.x 4, x is 146 and
    // the ink starts at 150. The top is set so the ink starts on row 618.
    const int x = left + (right - left - ink.w) / 2 - ink.x;
    const int top = 618 - ink.y;
    // A copy moved one pixel down is painted dark first, then the gold runes over it, so the
    // letters seem cut in.
    runes.mask.Shifted(0, 1).PaintOnto(
        canvas, x, top,
        [](float, float) {
            return Color{0, 0, 0.02f, 1};
        },
        0.5f);
    runes.mask.PaintOnto(
        canvas, x, top, [&theme](float, float) { return theme.Gold(0.5f); }, 0.4f);
}

}  // namespace artwork
