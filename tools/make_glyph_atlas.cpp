// Bakes the glyph atlas of the form library: renders DejaVu Sans and DejaVu
// Sans Bold with FreeType at the character heights the launcher draws with and
// writes the 8-bit coverage bitmaps as C++ arrays. The program itself needs no
// FreeType at run time; re-run this only to change the sizes or the
// character set.
//
//   make_glyph_atlas <folder with DejaVuSans.ttf> <output .cpp>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Baked {
    char32_t codePoint;
    int advance, left, top, width, height;
    std::size_t offset;
};

struct FaceRequest {
    const char* file;
    const char* symbol;
    int pixelHeight;
    bool bold;
};

// ASCII, Latin-1, the characters of the Windows Western and Turkish code
// pages above 0x7F, and the Turkish letters.
std::vector<char32_t> CharacterSet()
{
    std::vector<char32_t> set;
    for (char32_t c = 0x20; c <= 0x7E; ++c) set.push_back(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c) set.push_back(c);
    const char32_t extra[] = {0x011E, 0x011F, 0x0130, 0x0131, 0x015E, 0x015F, 0x0152, 0x0153, 0x0160,
                              0x0161, 0x0178, 0x017D, 0x017E, 0x0192, 0x02C6, 0x02DC, 0x2013, 0x2014,
                              0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022,
                              0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122, 0xFFFD};
    for (char32_t c : extra) set.push_back(c);
    std::sort(set.begin(), set.end());
    return set;
}

bool Bake(FT_Library library, const std::string& folder, const FaceRequest& request, std::ostream& out)
{
    FT_Face face = nullptr;
    const std::string path = folder + "/" + request.file;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        std::cerr << "cannot open " << path << "\n";
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, request.pixelHeight);

    std::vector<Baked> glyphs;
    std::vector<unsigned char> coverage;
    for (char32_t c : CharacterSet()) {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (index == 0) continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        Baked g{c,
                static_cast<int>((slot->advance.x + 32) >> 6),
                slot->bitmap_left,
                slot->bitmap_top,
                static_cast<int>(bm.width),
                static_cast<int>(bm.rows),
                coverage.size()};
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) coverage.push_back(bm.buffer[y * bm.pitch + x]);
        glyphs.push_back(g);
    }

    const FT_Size_Metrics& m = face->size->metrics;
    const int ascent = static_cast<int>((m.ascender + 32) >> 6);
    const int descent = static_cast<int>((-m.descender + 32) >> 6);
    int underlinePosition = static_cast<int>((-FT_MulFix(face->underline_position, m.y_scale) + 32) >> 6);
    int underlineThickness = static_cast<int>((FT_MulFix(face->underline_thickness, m.y_scale) + 32) >> 6);
    if (underlinePosition < 1) underlinePosition = 1;
    if (underlineThickness < 1) underlineThickness = 1;

    out << "const std::uint8_t " << request.symbol << "Coverage[] = {";
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        if (i % 24 == 0) out << "\n   ";
        out << " " << static_cast<int>(coverage[i]) << ",";
    }
    out << "\n    0};\n\n";
    out << "const GlyphInfo " << request.symbol << "Glyphs[] = {\n";
    for (const Baked& g : glyphs) {
        out << "    {0x" << std::hex << static_cast<unsigned>(g.codePoint) << std::dec << ", " << g.advance << ", "
            << g.left << ", " << g.top << ", " << g.width << ", " << g.height << ", " << g.offset << "},\n";
    }
    out << "};\n\n";
    out << "const GlyphFace " << request.symbol << " = {" << request.pixelHeight << ", "
        << (request.bold ? "true" : "false") << ", " << ascent << ", " << descent << ", " << underlinePosition << ", "
        << underlineThickness << ", " << request.symbol << "Glyphs, " << glyphs.size() << ", " << request.symbol
        << "Coverage};\n\n";
    FT_Done_Face(face);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make_glyph_atlas <font folder> <output.cpp>\n";
        return 2;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return 1;

    const FaceRequest requests[] = {
        {"DejaVuSans.ttf", "sans11", 11, false},
        {"DejaVuSans-Bold.ttf", "sansBold11", 11, true},
        {"DejaVuSans.ttf", "sans12", 12, false},
        {"DejaVuSans-Bold.ttf", "sansBold12", 12, true},
    };

    std::ostringstream body;
    for (const FaceRequest& r : requests)
        if (!Bake(library, argv[1], r, body)) return 1;
    FT_Done_FreeType(library);

    std::ofstream out(argv[2], std::ios::binary);
    out << "// Generated by tools/make_glyph_atlas.cpp from DejaVu Sans (Bitstream Vera\n"
           "// licence, see the fonts-dejavu-core package). Do not edit.\n"
           "#include \"forms/GlyphAtlas.h\"\n\nnamespace forms {\n\nnamespace {\n\n"
        << body.str() << "const GlyphFace* const faces[] = {";
    for (const FaceRequest& r : requests) out << "&" << r.symbol << ", ";
    out << "};\n\n}  // namespace\n\n"
           "const GlyphFace* const* GlyphFaces(int& count)\n{\n"
           "    count = static_cast<int>(sizeof(faces) / sizeof(faces[0]));\n    return faces;\n}\n\n"
           "}  // namespace forms\n";
    return out ? 0 : 1;
}
