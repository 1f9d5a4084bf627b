// Windows bitmaps: reading bottom-up and top-down files, refusing damaged
// ones, and transparent drawing that leaves out the bottom-left pixel's
// colour.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "forms/Bitmap.h"
#include "forms/SysUtils.h"

namespace forms {
namespace {

using testing::MakeBmp;
using testing::PixelRows;
using testing::Rgb;

// 3 x 2 with a distinct colour per pixel: the width needs row padding.
const PixelRows kSample = {
    {0x112233, 0x445566, 0x778899},
    {0xAABBCC, 0xDDEEFF, 0x010203},
};

// Each pass reads kSample stored one way, then compares kSample[y][x] straight against the pixels.
// The reader must therefore put file row 0 at the top for a top-down file and at the bottom for a
// bottom-up one.
TEST(BitmapReading, BottomUpAndTopDownGiveTheSamePixels)
{
    for (bool topDown : {false, true}) {
        TBitmap bitmap;
        bitmap.LoadFromBytes(MakeBmp(kSample, topDown));
        ASSERT_EQ(bitmap.Width(), 3);
        ASSERT_EQ(bitmap.Height(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(Rgb(bitmap.Pixels(), x, y), kSample[y][x])
                    << "top-down " << topDown << " at " << x << "," << y;
    }
}

// Widths 1 to 5 give row lengths that end at different places before the 4-byte boundary that BMP
// rows are padded to. Each value carries its row in the red byte and its column in the low byte (y
// = 1, x = 2 gives 0x020002), so a row that starts a few bytes early or late shows up as a wrong
// value.
TEST(BitmapReading, RowPaddingForEveryWidth)
{
    for (int width = 1; width <= 5; ++width) {
        PixelRows rows(3, std::vector<std::uint32_t>(width));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) rows[y][x] = 0x010000u * (y + 1) + x;
        TBitmap bitmap;
        bitmap.LoadFromBytes(MakeBmp(rows));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) EXPECT_EQ(Rgb(bitmap.Pixels(), x, y), rows[y][x]) << "width " << width;
    }
}

// SaveToBytes must write a file that LoadFromBytes accepts, and the whole pixel buffer must come
// back identical.
TEST(BitmapReading, SaveAndLoadAgainKeepsThePixels)
{
    TBitmap original;
    original.LoadFromBytes(MakeBmp(kSample));
    TBitmap copy;
    copy.LoadFromBytes(original.SaveToBytes());
    EXPECT_EQ(copy.Pixels().Pixels(), original.Pixels().Pixels());
}

// The patch offsets are the standard BMP header fields: 0 signature, 10 pixel data offset, 14 info
// header size, 18 width, 22 height, 28 bits per pixel, 30 compression. The values are
// little-endian: 0xFFFFFFFD is a width of -3, 0x10000000 a huge height, and 0x80000000 the most
// negative int32, which cannot be negated to get a top-down row count.
TEST(BitmapReading, DamagedFilesAreRefusedAndKeepThePictureHeld)
{
    const std::vector<std::uint8_t> good = MakeBmp(kSample);
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        std::vector<std::uint8_t> b = good;
        for (std::size_t i = 0; i < bytes.size(); ++i) b[at + i] = bytes[i];
        return b;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"headers cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 40)},
        {"pixels cut", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"no signature", patched(0, {'X', 'M'})},
        {"8 bits per pixel", patched(28, {8, 0})},
        {"32 bits per pixel", patched(28, {32, 0})},
        {"run-length compressed", patched(30, {1, 0, 0, 0})},
        {"small info header", patched(14, {12, 0, 0, 0})},
        {"pixel offset inside the header", patched(10, {20, 0, 0, 0})},
        {"pixel offset past the end", patched(10, {0xFF, 0xFF, 0, 0})},
        {"negative width", patched(18, {0xFD, 0xFF, 0xFF, 0xFF})},
        {"huge height", patched(22, {0, 0, 0, 0x10})},
        {"most negative height", patched(22, {0, 0, 0, 0x80})},
    };
    // Each bitmap first holds the good picture, and the damaged load must throw. Width 3 and the
    // top-left colour must survive, so a failed read may never replace what the bitmap already
    // holds.
    for (const Case& c : cases) {
        TBitmap bitmap;
        bitmap.LoadFromBytes(good);
        EXPECT_THROW(bitmap.LoadFromBytes(c.bytes), EInvalidGraphic) << c.what;
        EXPECT_EQ(bitmap.Width(), 3) << c.what;
        EXPECT_EQ(Rgb(bitmap.Pixels(), 0, 0), 0x112233u) << c.what;
    }
}

// A zero-sized file is not an error; with no bottom-left pixel there is no automatic key colour,
// hence clNone.
TEST(BitmapReading, ZeroSizedBitmapIsEmpty)
{
    TBitmap bitmap;
    bitmap.LoadFromBytes(MakeBmp(PixelRows{}));
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.TransparentColor(), clNone);
}

// The key is the bottom-left pixel as shown, kSample[1][0] = 0xAABBCC, in both storage orders, not
// the first pixel in the file. Going through ColorToRGB and PixelToColor compares colours
// regardless of how TColor orders its bytes.
TEST(BitmapTransparency, TransparentColourIsTheBottomLeftPixel)
{
    for (bool topDown : {false, true}) {
        TBitmap bitmap;
        bitmap.LoadFromBytes(MakeBmp(kSample, topDown));
        EXPECT_EQ(ColorToRGB(bitmap.TransparentColor()), PixelToColor(0xAABBCC)) << "top-down " << topDown;
    }
}

TEST(BitmapTransparency, TransparentDrawingLeavesOutThatColourEverywhere)
{
    // The key colour (bottom-left) also appears at the top right.
    const PixelRows rows = {
        {0xFF0000, 0x00FF00, 0x0000FF},
        {0x0000FF, 0xFFFFFF, 0x000000},
    };
    struct Case {
        bool transparent;
        std::uint32_t topRight, bottomLeft;
    };
    // The surface is filled with 0x123456 first. Drawn opaque, both blue pixels land. Drawn
    // transparent, both show the fill, because every pixel of the key colour is left out, not only
    // the corner. The red and black corners are drawn in both cases.
    for (const Case c : {Case{false, 0x0000FF, 0x0000FF}, Case{true, 0x123456, 0x123456}}) {
        TBitmap bitmap;
        bitmap.LoadFromBytes(MakeBmp(rows));
        bitmap.SetTransparent(c.transparent);
        TSurface surface(3, 2, 0xFF123456u);
        TCanvas canvas;
        canvas.Bind(&surface, {0, 0}, surface.BoundsRect());
        canvas.Draw(0, 0, bitmap);
        EXPECT_EQ(Rgb(surface, 2, 0), c.topRight);
        EXPECT_EQ(Rgb(surface, 0, 1), c.bottomLeft);
        EXPECT_EQ(Rgb(surface, 0, 0), 0xFF0000u);
        EXPECT_EQ(Rgb(surface, 2, 1), 0x000000u);
    }
}

TEST(BitmapTransparency, FixedTransparentColourWins)
{
    TBitmap bitmap;
    bitmap.LoadFromBytes(MakeBmp(kSample));
    // A colour set by hand replaces the bottom-left choice. Here 0x445566 at (1,0) shows the black
    // surface, while 0xAABBCC, the automatic key otherwise, is drawn.
    bitmap.SetTransparentColor(PixelToColor(0x445566));
    bitmap.SetTransparent(true);
    TSurface surface(3, 2, 0xFF000000u);
    TCanvas canvas;
    canvas.Bind(&surface, {0, 0}, surface.BoundsRect());
    canvas.Draw(0, 0, bitmap);
    EXPECT_EQ(Rgb(surface, 1, 0), 0u);
    EXPECT_EQ(Rgb(surface, 0, 1), 0xAABBCCu);
}

TEST(BitmapCanvas, DrawingOnABitmapChangesItsPixels)
{
    // A new 4 x 4 bitmap starts white. FillRect {1,1,3,3} paints pixels 1 and 2 on each axis,
    // since right and bottom are exclusive, and Pixel reads the change back through the bitmap.
    TBitmap bitmap(4, 4);
    bitmap.Canvas().Brush().SetColor(clRed);
    bitmap.Canvas().FillRect({1, 1, 3, 3});
    EXPECT_EQ(bitmap.Pixel(1, 1), clRed);
    EXPECT_EQ(bitmap.Pixel(0, 0), clWhite);
}

}  // namespace
}  // namespace forms
