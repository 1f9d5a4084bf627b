// The program icon as the window and the desktop entry get it: every size of
// the built-in icon, the largest ones stored as PNG, and the PNG decoder on the
// three kinds of deflate block and the five row filters, made here by zlib.
#include "ui/ProgramIcon.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <set>
#include <vector>
#include <string>

#include "ui/PngDecoder.h"
#include "ui/Resources.h"

namespace ui {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Big32(Bytes& out, std::uint32_t v)
{
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Chunk(Bytes& out, const char* type, const Bytes& data)
{
    Big32(out, static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Big32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A PNG of `image` with every row under `filter`, compressed by zlib at
// `level` with `strategy` (0 stores, Z_FIXED gives fixed codes, the default
// dynamic ones).
Bytes MakePng(const platform::IconImage& image, int filter, int level, int strategy)
{
    const int w = image.width;
    Bytes raw;
    std::vector<std::uint8_t> previous(std::size_t(w) * 4, 0);
    for (int y = 0; y < image.height; ++y) {
        std::vector<std::uint8_t> row;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = image.pixels[std::size_t(y) * w + x];
            for (int shift : {16, 8, 0, 24}) row.push_back(static_cast<std::uint8_t>(p >> shift));
        }
        raw.push_back(static_cast<std::uint8_t>(filter));
        for (std::size_t i = 0; i < row.size(); ++i) {
            const int a = i >= 4 ? row[i - 4] : 0, b = y > 0 ? previous[i] : 0,
                      c = i >= 4 && y > 0 ? previous[i - 4] : 0;
            const int predicted = filter == 1   ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                  : filter == 4 ? Paeth(a, b, c)
                                                : 0;
            raw.push_back(static_cast<std::uint8_t>(row[i] - predicted));
        }
        previous = row;
    }
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy);
    Bytes packed(deflateBound(&z, static_cast<uLong>(raw.size())));
    z.next_in = raw.data();
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);

    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    Big32(header, static_cast<std::uint32_t>(w));
    Big32(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    Chunk(png, "IHDR", header);
    // Two IDAT chunks: the stream may be cut anywhere between them.
    const std::size_t half = packed.size() / 2;
    Chunk(png, "IDAT", Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(half)));
    Chunk(png, "IDAT", Bytes(packed.begin() + static_cast<std::ptrdiff_t>(half), packed.end()));
    Chunk(png, "IEND", {});
    return png;
}

// Colours that differ from pixel to pixel and row to row, with repeats for
// the compressor to find, and every alpha.
platform::IconImage Sample(int w, int h)
{
    platform::IconImage image{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.pixels.push_back((std::uint32_t((x * 37 + y) & 0xFF) << 24) | (std::uint32_t(x * 9) << 16) |
                                   (std::uint32_t((y * 13) & 0xFF) << 8) |
                                   std::uint32_t(((x / 4) * (y / 3) * 7) & 0xFF));
    return image;
}

TEST(DecodePng, ReadsEveryRowFilterAndEveryKindOfDeflateBlock)
{
    const platform::IconImage image = Sample(37, 23);
    struct Compression {
        const char* what;
        int level;
        int strategy;
    } compressions[] = {
        {"stored", 0, Z_DEFAULT_STRATEGY}, {"fixed codes", 6, Z_FIXED}, {"dynamic codes", 9, Z_DEFAULT_STRATEGY}};
    for (const Compression& c : compressions) {
        for (int filter = 0; filter <= 4; ++filter) {
            platform::IconImage decoded;
            ASSERT_TRUE(DecodePng(MakePng(image, filter, c.level, c.strategy), decoded))
                << c.what << ", filter " << filter;
            EXPECT_EQ(decoded.width, image.width);
            EXPECT_EQ(decoded.height, image.height);
            EXPECT_EQ(decoded.pixels, image.pixels) << c.what << ", filter " << filter;
        }
    }
}

TEST(DecodePng, RefusesWhatItCannotReadWholly)
{
    const Bytes good = MakePng(Sample(16, 16), 4, 9, Z_DEFAULT_STRATEGY);
    platform::IconImage image;
    ASSERT_TRUE(DecodePng(good, image));
    for (std::size_t cut = 0; cut < good.size() - 12; cut += 7) {
        platform::IconImage partial;
        EXPECT_FALSE(DecodePng(std::span(good).first(cut), partial)) << "cut at " << cut;
    }
    struct Case {
        const char* what;
        std::size_t at;  // a byte of the header chunk's data
        std::uint8_t value;
    } cases[] = {
        {"RGB without alpha", 16 + 9, 2},
        {"16 bits a sample", 16 + 8, 16},
        {"interlaced", 16 + 12, 1},
        {"wider than an icon", 16 + 2, 1},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        bad[c.at] = c.value;
        EXPECT_FALSE(DecodePng(bad, image)) << c.what;
    }
    Bytes badFilter = MakePng(Sample(16, 16), 0, 0, Z_DEFAULT_STRATEGY);
    // The stored block's first byte is the first row's filter type.
    badFilter[8 + 25 + 8 + 2 + 5] = 9;
    EXPECT_FALSE(DecodePng(badFilter, image)) << "an unknown row filter";
}

TEST(ProgramIcon, HoldsEverySizeADesktopAsksForTheLargestAsPng)
{
    const auto ico = FindResource("MAINICON.ico");
    std::multiset<int> sizes;
    for (const platform::IconImage& image : DecodeIconImages(ico, 256)) {
        EXPECT_EQ(image.width, image.height);
        sizes.insert(image.width);
        const auto at = [&](int x, int y) { return image.pixels[std::size_t(y) * image.width + x] >> 24; };
        EXPECT_EQ(at(0, 0), 0u) << image.width << " px: the corners lie outside the round emblem";
        EXPECT_EQ(at(image.width / 2, image.height / 2), 255u) << image.width << " px";
    }
    EXPECT_EQ(sizes, (std::multiset<int>{256, 128, 64, 48, 32, 24, 16}));
    std::vector<int> window;
    for (const platform::IconImage& image : DecodeIconImages(ico)) window.push_back(image.width);
    EXPECT_EQ(window, (std::vector<int>{64, 48, 32, 24, 16})) << "the window's, largest first";
    // The directory's entry of 256 pixels (its width byte 0) holds a PNG.
    bool png = false;
    for (std::size_t i = 0; i < ico[4]; ++i)
        if (ico[6 + i * 16] == 0)
            png = IsPng(ico.subspan(ico[6 + i * 16 + 12] | (ico[6 + i * 16 + 13] << 8) | (ico[6 + i * 16 + 14] << 16)));
    EXPECT_TRUE(png);
}

}  // namespace
}  // namespace ui
