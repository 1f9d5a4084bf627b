/*
 * Turns text into a coverage mask of runes drawn from straight strokes. Render decodes the UTF-8
 * text, maps each code point through BaseLetter to an upper-case ASCII letter or the '*' marker,
 * and takes that letter's strokes from RuneFor. It sizes one mask to hold every rune plus padding,
 * then sweeps the whole mask once per rune, measuring each pixel's distance to that rune's nearest
 * stroke. Each rune's coverage is merged in with Max, so runes whose round ends touch never erase
 * one another. The stroke tables are in a unit-high box, so one table serves any pixel height.
 */
#include "tools/artwork/RuneScript.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/common/AsciiCase.h"
#include "platform/common/FileNamePart.h"
#include "platform/common/Utf8.h"
#include "tools/artwork/Geometry.h"

namespace artwork {

namespace {

// One straight segment from (x0, y0) to (x1, y1), in the rune's unit box.
struct Stroke {
    float x0, y0, x1, y1;
};

struct Rune {
    // Render multiplies this by the pixel height to get the rune's advance before the gap.
    float width;  // in units of the rune's height
    std::vector<Stroke> strokes;
};

// Strokes in a box one unit high and `width` wide, y pointing down.
Rune RuneFor(char32_t letter)
{
    // Some letters share one rune: C, K and Q; G and X; S and Z; V and W.
    switch (letter) {
    case U'A': return {0.55f, {{0.1f, 0, 0.1f, 1}, {0.1f, 0, 0.5f, 0.28f}, {0.1f, 0.3f, 0.5f, 0.58f}}};
    case U'B':
        return {0.55f,
                {{0.1f, 0, 0.1f, 1},
                 {0.1f, 0, 0.5f, 0.25f},
                 {0.5f, 0.25f, 0.1f, 0.5f},
                 {0.1f, 0.5f, 0.5f, 0.75f},
                 {0.5f, 0.75f, 0.1f, 1}}};
    case U'C':
    case U'K':
    case U'Q': return {0.5f, {{0.45f, 0, 0.05f, 0.5f}, {0.05f, 0.5f, 0.45f, 1}}};
    case U'D': return {0.8f, {{0.05f, 0, 0.05f, 1}, {0.75f, 0, 0.75f, 1}, {0.05f, 0, 0.75f, 1}, {0.75f, 0, 0.05f, 1}}};
    case U'E':
        return {0.7f, {{0.05f, 0, 0.05f, 1}, {0.65f, 0, 0.65f, 1}, {0.05f, 0, 0.35f, 0.32f}, {0.35f, 0.32f, 0.65f, 0}}};
    case U'F': return {0.55f, {{0.1f, 0, 0.1f, 1}, {0.1f, 0.22f, 0.5f, 0}, {0.1f, 0.48f, 0.5f, 0.22f}}};
    case U'G':
    case U'X': return {0.7f, {{0.05f, 0, 0.65f, 1}, {0.65f, 0, 0.05f, 1}}};
    case U'H': return {0.65f, {{0.05f, 0, 0.05f, 1}, {0.6f, 0, 0.6f, 1}, {0.05f, 0.32f, 0.6f, 0.62f}}};
    case U'I': return {0.2f, {{0.1f, 0, 0.1f, 1}}};
    case U'J':
        return {0.65f,
                {{0.3f, 0.05f, 0.05f, 0.32f},
                 {0.05f, 0.32f, 0.3f, 0.6f},
                 {0.35f, 0.4f, 0.6f, 0.68f},
                 {0.6f, 0.68f, 0.35f, 0.95f}}};
    case U'L': return {0.5f, {{0.1f, 0, 0.1f, 1}, {0.1f, 0, 0.45f, 0.3f}}};
    case U'M':
        return {0.7f, {{0.05f, 0, 0.05f, 1}, {0.65f, 0, 0.65f, 1}, {0.05f, 0, 0.65f, 0.45f}, {0.65f, 0, 0.05f, 0.45f}}};
    case U'N': return {0.6f, {{0.3f, 0, 0.3f, 1}, {0.05f, 0.35f, 0.55f, 0.6f}}};
    case U'O':
        return {
            0.75f,
            {{0.375f, 0, 0.7f, 0.33f}, {0.375f, 0, 0.05f, 0.33f}, {0.7f, 0.33f, 0.05f, 1}, {0.05f, 0.33f, 0.7f, 1}}};
    case U'P':
        return {0.65f,
                {{0.05f, 0, 0.05f, 1},
                 {0.05f, 0, 0.33f, 0.2f},
                 {0.33f, 0.2f, 0.6f, 0},
                 {0.05f, 1, 0.33f, 0.8f},
                 {0.33f, 0.8f, 0.6f, 1}}};
    case U'R':
        return {0.6f, {{0.1f, 0, 0.1f, 1}, {0.1f, 0, 0.5f, 0.25f}, {0.5f, 0.25f, 0.1f, 0.5f}, {0.1f, 0.5f, 0.55f, 1}}};
    case U'S':
    case U'Z': return {0.5f, {{0.45f, 0, 0.05f, 0.42f}, {0.05f, 0.42f, 0.45f, 0.58f}, {0.45f, 0.58f, 0.05f, 1}}};
    case U'T': return {0.6f, {{0.3f, 0, 0.3f, 1}, {0.3f, 0, 0.02f, 0.3f}, {0.3f, 0, 0.58f, 0.3f}}};
    case U'U': return {0.6f, {{0.05f, 1, 0.05f, 0}, {0.05f, 0, 0.55f, 0.32f}, {0.55f, 0.32f, 0.55f, 1}}};
    case U'V':
    case U'W': return {0.55f, {{0.1f, 0, 0.1f, 1}, {0.1f, 0, 0.5f, 0.25f}, {0.5f, 0.25f, 0.1f, 0.5f}}};
    case U'Y': return {0.7f, {{0.35f, 0, 0.35f, 1}, {0.35f, 0.5f, 0.05f, 0.05f}, {0.35f, 0.5f, 0.65f, 0.05f}}};
    // The '*' from BaseLetter and any letter without a case land here: a single zero-length
    // stroke, which Render draws as a round dot one stroke wide at mid-height.
    default: return {0.25f, {{0.125f, 0.5f, 0.125f, 0.5f}}};
    }
}

// A letter with marks takes the rune of its plain letter ("Ş" and "ş" that
// of "S", "ı" that of "I"), by the rule that makes a name's file-name part;
// a sign or a letter of another alphabet is the dot rune.
char32_t BaseLetter(char32_t c)
{
    // A digit base, like an empty one, counts as no letter and gets the dot rune.
    const std::string_view base = platform::AsciiBaseOf(c);
    if (base.empty() || (base[0] >= '0' && base[0] <= '9')) return U'*';
    // Upper-casing first lets "a" and "A" find the same case in RuneFor.
    return static_cast<char32_t>(platform::ascii::ToUpper(base[0]));
}

}  // namespace

TextMask RuneScript::Render(std::string_view text, float height, float stroke, float gap, int padding)
{
    std::vector<Rune> runes;
    float width = 0.0f;
    // The first pass only collects runes and adds up the width; the gap is added after every rune,
    // the last one included. Example: "AB" at height 10 with gap 2 gives 0.55 * 10 + 2 twice, so
    // width 15.
    for (char32_t c : platform::utf8::DecodeTrusted(text)) {
        runes.push_back(RuneFor(BaseLetter(c)));
        width += runes.back().width * height + gap;
    }
    TextMask out;
    // Continuing the example with padding 4: the mask is ceil(15) + 8 = 23 pixels wide and
    // ceil(10) + 8 = 18 high.
    out.mask = Mask(static_cast<int>(std::ceil(width)) + 2 * padding,
                    static_cast<int>(std::ceil(height)) + 2 * padding);
    out.originX = padding;
    // The baseline is the bottom of the rune box, so here it is 4 + 10 = 14.
    out.baselineY = padding + static_cast<int>(std::ceil(height));
    const float half = stroke * 0.5f;
    // The strokes' round ends reach half a stroke past their points, so
    // the points sit that far inside the rune's box.
    const float inner = height - stroke;
    float pen = static_cast<float>(padding);
    for (const Rune& rune : runes) {
        // Maps the rune's unit width onto its pixel width less one stroke. For A at height 10 and
        // stroke 2: (5.5 - 2) / 0.55 ≈ 6.36, so x from 0 to 0.55 spans 3.5 pixels. Add the
        // half-stroke offset and the round ends, and the rune fills exactly 5.5 pixels. The 0.01
        // floor keeps the division finite for a zero width.
        const float scaleX = (rune.width * height - stroke) / std::max(rune.width, 0.01f);
        // Every pixel of the whole mask is visited for every rune, not only the rune's own column.
        // The cost grows as runes times pixels times strokes.
        for (int y = 0; y < out.mask.Height(); ++y) {
            for (int x = 0; x < out.mask.Width(); ++x) {
                float d = 1e9f;
                for (const Stroke& s : rune.strokes) {
                    const float ax = pen + half + s.x0 * scaleX;
                    const float ay = padding + half + s.y0 * inner;
                    const float bx = pen + half + s.x1 * scaleX;
                    const float by = padding + half + s.y1 * inner;
                    // Pixel centres sit at +0.5, so the distance is measured from the middle of
                    // each pixel.
                    d = std::min(d, SegmentDistance(x + 0.5f, y + 0.5f, ax, ay, bx, by, half));
                }
                // Max keeps whatever earlier runes already covered at this pixel.
                out.mask.Max(x, y, Coverage(d));
            }
        }
        // This advance matches the one summed in the first pass, so the last rune ends inside the
        // mask.
        pen += rune.width * height + gap;
    }
    return out;
}

}  // namespace artwork
