// JPEG pictures decoded with libjpeg from memory.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"
#include "forms/JPEGImage.h"
#include "forms/SysUtils.h"
#include "platform/common/JpegSetup.h"

namespace forms {
namespace {

using testing::MakeJpeg;
using testing::PixelRows;
using testing::Rgb;

// Four flat 8 x 8 blocks: red, green / blue, white.
PixelRows Quadrants()
{
    // Each quadrant fills one 8 x 8 block exactly, so no block straddles two colours and decoded
    // values stay close to the originals.
    PixelRows rows(16, std::vector<std::uint32_t>(16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            rows[y][x] = y < 8 ? (x < 8 ? 0xFF0000u : 0x00FF00u) : (x < 8 ? 0x0000FFu : 0xFFFFFFu);
    return rows;
}

// Compares the three low bytes one at a time (shifts 0, 8 and 16) and ignores the top byte. For
// example, 0xFF0000 against 0xF80205 differs by 7, 2 and 5, so it passes a tolerance of 8.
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
    // Each sample point lies inside one quadrant, clear of the borders at 8.
    for (auto [x, y] : {std::pair{2, 2}, {12, 3}, {3, 12}, {13, 13}})
        EXPECT_TRUE(Near(Rgb(image.Pixels(), x, y), rows[y][x], 8))
            << x << "," << y << ": " << std::hex << Rgb(image.Pixels(), x, y);
}

TEST(JPEGDecoding, GreyscalePictureComesOutAsGreyRgb)
{
    // Every pixel is the single grey sample 0x80, encoded as greyscale, and must come back with
    // equal red, green and blue near 0x808080.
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
    // The first 20 bytes of a valid file: the start is intact but the data stops.
    std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + 20);
    std::vector<std::uint8_t> notJpeg{0xFF, 0xD8, 0xFF, 0x00, 'x', 'y'};
    const Case cases[] = {{"empty", {}}, {"header only", headerOnly}, {"garbage after the signature", notJpeg}};
    for (const Case& c : cases) {
        TJPEGImage image;
        // The good picture is loaded first so that each failure can show the earlier 16 x 16
        // picture survives.
        image.LoadFromBytes(good);
        // Every damaged input throws EInvalidGraphic instead of replacing the held picture.
        EXPECT_THROW(image.LoadFromBytes(c.bytes), EInvalidGraphic) << c.what;
        EXPECT_EQ(image.Width(), 16) << c.what;
    }
}

// The Quadrants picture written progressively with `scans` (libjpeg's own
// progression when empty).
std::vector<std::uint8_t> ProgressiveQuadrants(const std::vector<jpeg_scan_info>& scans)
{
    const PixelRows rows = Quadrants();
    // The picture is 16 x 16, with three components, at quality 100.
    return platform::jpeg::EncodeInMemory(
        16, 16, 3, 100,
        [&](int y, JSAMPLE* line) {
            // Splits each packed pixel into three samples: c = 0 shifts by 16, c = 1 by 8 and c =
            // 2 by 0, and the cast keeps the low byte, so 0x00FF00 gives 0x00, 0xFF, 0x00.
            for (int x = 0; x < 16; ++x)
                for (int c = 0; c < 3; ++c) line[x * 3 + c] = static_cast<JSAMPLE>(rows[y][x] >> (16 - 8 * c));
        },
        [&](jpeg_compress_struct& codec) {
            // An empty list selects libjpeg's own progression script.
            if (scans.empty()) {
                jpeg_simple_progression(&codec);
                return;
            }
            // libjpeg reads scan_info during compression, so the vector must live until
            // EncodeInMemory returns; the caller's argument does.
            codec.scan_info = scans.data();
            codec.num_scans = static_cast<int>(scans.size());
        });
}

// One DC scan, then every AC coefficient of every component in a scan of its
// own: 190 scans, a valid file that no encoder would write.
std::vector<jpeg_scan_info> ScanPerCoefficient()
{
    // The first entry is a DC scan over all three components (Ss = Se = 0). Each later entry
    // covers one component and the single coefficient k, giving 1 + 3 * 63 = 190 scans.
    std::vector<jpeg_scan_info> scans{{3, {0, 1, 2, 0}, 0, 0, 0, 0}};
    for (int component = 0; component < 3; ++component)
        for (int k = 1; k < 64; ++k) scans.push_back({1, {component, 0, 0, 0}, k, k, 0, 0});
    return scans;
}

// The bytes with the frame header's height and width replaced.
std::vector<std::uint8_t> WithClaimedSize(std::vector<std::uint8_t> bytes, int width, int height)
{
    // The loop stops eight bytes short of the end so that i + 8 is always in range; only the first
    // match is rewritten.
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
        if (bytes[i] != 0xFF || (bytes[i + 1] != 0xC0 && bytes[i + 1] != 0xC2)) continue;
        // Height comes before width, each two bytes with the high byte first, at five to eight
        // bytes after the marker: 5000 becomes 0x13, 0x88.
        bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
        bytes[i + 6] = static_cast<std::uint8_t>(height);
        bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
        bytes[i + 8] = static_cast<std::uint8_t>(width);
        return bytes;
    }
    // With no match, the failure is recorded and the bytes are returned unchanged.
    ADD_FAILURE() << "no frame header";
    return bytes;
}

// A few bytes can claim a picture of any size or any number of scans; what
// would cost hundreds of megabytes or minutes is refused, what real files
// look like still loads.
TEST(JPEGDecoding, CostlyPicturesAreRefusedAndRealOnesLoad)
{
    const std::vector<std::uint8_t> small = MakeJpeg(Quadrants());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool loads;
        int width;
    };
    // Both large claims must throw, and so must the 190-scan file. libjpeg's simple script must
    // load, and a 1000 x 1000 claim over 16 x 16 data loads at its claimed width even though its
    // data runs out.
    const Case cases[] = {
        {"claims 5000 x 5000 pixels", WithClaimedSize(small, 5000, 5000), false, 0},
        {"claims 16384 x 2048 pixels", WithClaimedSize(small, 16384, 2048), false, 0},
        {"190 scans", ProgressiveQuadrants(ScanPerCoefficient()), false, 0},
        {"ten progressive scans", ProgressiveQuadrants({}), true, 16},
        {"claims 1000 x 1000 and its data ends early", WithClaimedSize(small, 1000, 1000), true, 1000},
    };
    for (const Case& c : cases) {
        TJPEGImage image;
        if (!c.loads) {
            EXPECT_THROW(image.LoadFromBytes(c.bytes), EInvalidGraphic) << c.what;
            continue;
        }
        EXPECT_NO_THROW(image.LoadFromBytes(c.bytes)) << c.what;
        EXPECT_EQ(image.Width(), c.width) << c.what;
    }
    TJPEGImage progressive;
    // The progressive file must also decode to the right colours, checked on the white quadrant.
    progressive.LoadFromBytes(ProgressiveQuadrants({}));
    EXPECT_TRUE(Near(Rgb(progressive.Pixels(), 13, 13), 0xFFFFFF, 8));
}

TEST(JPEGDrawing, AlwaysOpaque)
{
    TJPEGImage image;
    image.LoadFromBytes(MakeJpeg(Quadrants()));
    // The surface starts filled with 0xFF000000; the transparency flag set above does not stop the
    // blue quadrant from replacing it.
    image.SetTransparent(true);
    TSurface surface(16, 16, 0xFF000000u);
    TCanvas canvas;
    canvas.Bind(&surface, {0, 0}, surface.BoundsRect());
    canvas.Draw(0, 0, image);
    EXPECT_TRUE(Near(Rgb(surface, 3, 12), 0x0000FF, 8));
}

}  // namespace
}  // namespace forms
