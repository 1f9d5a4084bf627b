/*
 * Looks up pre-rendered glyph faces and glyphs. FindGlyphFace picks the face nearest a wanted
 * height and weight, and FindGlyph then finds a character in that face by binary search.
 */
#include "GlyphAtlas.h"

#include <algorithm>
#include <cstdlib>

namespace forms {

const GlyphInfo* FindGlyph(const GlyphFace& face, char32_t codePoint)
{
    const GlyphInfo* end = face.glyphs + face.glyphCount;
    // Binary search over the glyph table, which must stay sorted by code point; it lands on the
    // first glyph not below the wanted one.
    const GlyphInfo* it = std::lower_bound(face.glyphs, end, codePoint,
                                           [](const GlyphInfo& g, char32_t c) { return g.codePoint < c; });
    // A miss, or a neighbouring code point, gives null.
    if (it == end || it->codePoint != codePoint) return nullptr;
    return it;
}

const GlyphFace& FindGlyphFace(int pixelHeight, bool bold)
{
    int count = 0;
    const GlyphFace* const* faces = GlyphFaces(count);
    const GlyphFace* best = faces[0];
    // Any real score is below this start, so the loop keeps the first face with the lowest score.
    int bestScore = 1 << 30;
    for (int i = 0; i < count; ++i) {
        const GlyphFace* f = faces[i];
        // The weight matters more than a pixel of height.
        const int score = std::abs(f->pixelHeight - pixelHeight) + (f->bold != bold ? 1000 : 0);
        if (score < bestScore) {
            bestScore = score;
            best = f;
        }
    }
    return *best;
}

}  // namespace forms
