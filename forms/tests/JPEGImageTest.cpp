// JPEG pictures decoded with libjpeg from memory.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"
#include "forms/JPEGImage.h"
#include "forms/SysUtils.h"

namespace forms {
namespace {

using testing::MakeJpeg;
using testing::PixelRows;
using testing::Rgb;

// Four flat 8 x 8 blocks: red, green / blue, white.
PixelRows Quadrants()
{
    PixelRows rows(16, std::vector<std::uint32_t>(16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            rows[y][x] = y < 8 ? (x < 8 ? 0xFF0000u : 0x00FF00u) : (x < 8 ? 0x0000FFu : 0xFFFFFFu);
    return rows;
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

TEST(JPEGDecoding, ColourPictureDecodesToItsPixels)
{
    const PixelRows rows = Quadrants();
    TJPEGImage image;
    image.LoadFromBytes(MakeJpeg(rows));
    ASSERT_EQ(image.Width(), 16);
    ASSERT_EQ(image.Height(), 16);
    for (auto [x, y] : {std::pair{2, 2}, {12, 3}, {3, 12}, {13, 13}})
        EXPECT_TRUE(Near(Rgb(image.Pixels(), x, y), rows[y][x], 8))
            << x << "," << y << ": " << std::hex << Rgb(image.Pixels(), x, y);
}

TEST(JPEGDecoding, GreyscalePictureComesOutAsGreyRgb)
{
    PixelRows rows(8, std::vector<std::uint32_t>(8, 0x80));
    TJPEGImage image;
    image.LoadFromBytes(MakeJpeg(rows, true));
    EXPECT_TRUE(Near(Rgb(image.Pixels(), 4, 4), 0x808080, 2));
}

TEST(JPEGDecoding, DamagedBytesThrowAndKeepThePictureHeld)
{
    const std::vector<std::uint8_t> good = MakeJpeg(Quadrants());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + 20);
    std::vector<std::uint8_t> notJpeg{0xFF, 0xD8, 0xFF, 0x00, 'x', 'y'};
    const Case cases[] = {{"empty", {}}, {"header only", headerOnly}, {"garbage after the signature", notJpeg}};
    for (const Case& c : cases) {
        TJPEGImage image;
        image.LoadFromBytes(good);
        EXPECT_THROW(image.LoadFromBytes(c.bytes), EInvalidGraphic) << c.what;
        EXPECT_EQ(image.Width(), 16) << c.what;
    }
}

TEST(JPEGDrawing, AlwaysOpaque)
{
    TJPEGImage image;
    image.LoadFromBytes(MakeJpeg(Quadrants()));
    image.SetTransparent(true);
    TSurface surface(16, 16, 0xFF000000u);
    TCanvas canvas;
    canvas.Bind(&surface, {0, 0}, surface.BoundsRect());
    canvas.Draw(0, 0, image);
    EXPECT_TRUE(Near(Rgb(surface, 3, 12), 0x0000FF, 8));
}

}  // namespace
}  // namespace forms
