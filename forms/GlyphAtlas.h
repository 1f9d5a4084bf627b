// Pre-rendered glyphs for drawing text without any font service of the
// system: 8-bit coverage bitmaps of DejaVu Sans and DejaVu Sans Bold at the
// character heights the launcher uses, made by tools/make_glyph_atlas.cpp.
#pragma once

#include <cstdint>

namespace forms {

struct GlyphInfo {
    char32_t codePoint;
    std::int16_t advance;  // pen advance in pixels
    std::int16_t left;     // bitmap left edge relative to the pen
    std::int16_t top;      // bitmap top edge above the baseline
    std::uint8_t width;
    std::uint8_t height;
    std::uint32_t offset;  // first coverage byte of the bitmap, rows from the top
};

struct GlyphFace {
    int pixelHeight;  // character (em) height
    bool bold;
    int ascent;             // baseline below the top of the text cell
    int descent;            // cell bottom below the baseline
    int underlinePosition;  // first underline row below the baseline
    int underlineThickness;
    const GlyphInfo* glyphs;  // sorted by code point
    int glyphCount;
    const std::uint8_t* coverage;
};

// The baked faces.
const GlyphFace* const* GlyphFaces(int& count);

// The face closest to a character height in pixels, bold or regular.
const GlyphFace& FindGlyphFace(int pixelHeight, bool bold);

// A glyph of a face, or null when the face does not cover the character.
const GlyphInfo* FindGlyph(const GlyphFace& face, char32_t codePoint);

}  // namespace forms
