/*
 * Wraps one FreeType library and face and turns UTF-8 text into a coverage Mask. Render lays
 * glyphs along a floating-point pen with kerning and tracking and copies each bitmap. It then
 * sizes one mask to the union of the glyphs plus padding and records where the pen origin landed.
 * CapHeight measures a rendered H, and ToUpper routes text through Capitals.
 */
#include "tools/artwork/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/common/Utf8.h"
#include "tools/artwork/Capitals.h"

namespace artwork {

namespace {

struct PlacedGlyph {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> coverage;
};

}  // namespace

Font::Font(const std::string& path)
{
    if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("FreeType could not start");
    if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
        // A destructor does not run when its constructor throws, so the library is released here
        // before throwing.
        FT_Done_FreeType(library_);
        throw std::runtime_error("cannot open font " + path);
    }
}

Font::~Font()
{
    // The face belongs to the library, so it is released first.
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
}

TextMask Font::Render(std::string_view utf8, float pixelSize, float tracking, int padding) const
{
    // FreeType sizes are 26.6 fixed point, and at 72 dpi a point equals a pixel; pixelSize 13.5
    // becomes 864.
    FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64.0f)), 72, 72);
    // Light hinting snaps the letters to the pixel rows only, which keeps
    // small labels crisp without distorting the letter shapes.
    const FT_Int32 loadFlags = FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT;

    std::vector<PlacedGlyph> glyphs;
    float pen = 0.0f;
    FT_UInt previous = 0;
    for (char32_t codepoint : platform::utf8::DecodeTrusted(utf8)) {
        const FT_UInt index = FT_Get_Char_Index(face_, codepoint);
        // Kerning needs a previous glyph and a nonzero glyph index, so the first letter and
        // characters the face lacks get none.
        if (previous != 0 && index != 0 && FT_HAS_KERNING(face_)) {
            FT_Vector kerning{};
            FT_Get_Kerning(face_, previous, index, FT_KERNING_DEFAULT, &kerning);
            pen += kerning.x / 64.0f;
        }
        if (FT_Load_Glyph(face_, index, loadFlags) != 0) continue;
        const FT_GlyphSlot slot = face_->glyph;
        PlacedGlyph glyph;
        glyph.left = static_cast<int>(std::lround(pen)) + slot->bitmap_left;
        // Rows grow downward here, so a glyph that rises above the baseline gets a negative top.
        glyph.top = -slot->bitmap_top;
        glyph.width = static_cast<int>(slot->bitmap.width);
        glyph.height = static_cast<int>(slot->bitmap.rows);
        for (int y = 0; y < glyph.height; ++y) {
            const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
            glyph.coverage.insert(glyph.coverage.end(), row, row + glyph.width);
        }
        glyphs.push_back(std::move(glyph));
        pen += slot->advance.x / 64.0f + tracking;
        previous = index;
    }

    // Starting the bounds at 0..1 keeps the pen origin inside the mask; empty text with padding 6
    // gives a 13 by 13 mask.
    int x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    for (const PlacedGlyph& g : glyphs) {
        if (g.width == 0 || g.height == 0) continue;
        x0 = std::min(x0, g.left);
        y0 = std::min(y0, g.top);
        x1 = std::max(x1, g.left + g.width);
        y1 = std::max(y1, g.top + g.height);
    }
    TextMask out;
    out.mask = Mask(x1 - x0 + 2 * padding, y1 - y0 + 2 * padding);
    out.originX = padding - x0;
    out.baselineY = padding - y0;
    for (const PlacedGlyph& g : glyphs) {
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                const float value = g.coverage[static_cast<size_t>(y) * g.width + x] / 255.0f;
                // Where glyphs overlap, the stronger coverage wins rather than the two adding up.
                out.mask.Max(out.originX + g.left + x, out.baselineY + g.top + y, value);
            }
        }
    }
    return out;
}

int Font::CapHeight(float pixelSize) const
{
    const TextMask h = Render("H", pixelSize, 0.0f, 0);
    // With no padding and a 0.5 threshold, faint anti-aliased fringe rows do not count toward the
    // height.
    return h.mask.Ink(0.5f).h;
}

std::string ToUpper(std::string_view utf8)
{
    return platform::utf8::Encode(Capitals(platform::utf8::DecodeTrusted(utf8)));
}

}  // namespace artwork
