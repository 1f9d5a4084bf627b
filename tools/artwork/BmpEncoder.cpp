/*
 * Writes a canvas as an uncompressed 24-bit BMP: a 14-byte file header, a 40-byte info header,
 * then the pixel rows. Rows go out from the bottom of the picture up, each pixel stored blue,
 * green, red, and each row padded with zeros to its stride.
 */
#include "tools/artwork/BmpEncoder.h"

#include "tools/artwork/ByteWriter.h"

namespace artwork {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr int32_t kPixelsPerMetre = 3780;  // 96 pixels per inch

}  // namespace

// Rounds the row's bits up to whole 32-bit words: width 5 at 24 bits is 120 bits, so (120 + 31) /
// 32 gives 4 words, which is 16 bytes, 15 used and one of padding.
uint32_t DibStride(int width, int bitsPerPixel) { return static_cast<uint32_t>((width * bitsPerPixel + 31) / 32 * 4); }

std::vector<uint8_t> EncodeBmp24(const Canvas& picture)
{
    const int width = picture.Width();
    const int height = picture.Height();
    const uint32_t stride = DibStride(width, 24);
    const uint32_t imageSize = stride * height;
    const std::vector<uint8_t> rgb = picture.ToRgb8();

    ByteWriter out;
    out.U8('B');
    out.U8('M');
    out.U32(kFileHeaderSize + kInfoHeaderSize + imageSize);
    out.U16(0);
    out.U16(0);
    // The pixels start right after the two headers, 54 bytes in.
    out.U32(kFileHeaderSize + kInfoHeaderSize);

    out.U32(kInfoHeaderSize);
    out.I32(width);
    out.I32(height);  // positive: the bottom row comes first
    out.U16(1);
    out.U16(24);
    out.U32(0);  // BI_RGB
    out.U32(imageSize);
    out.I32(kPixelsPerMetre);
    out.I32(kPixelsPerMetre);
    out.U32(0);
    out.U32(0);

    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const size_t at = (static_cast<size_t>(y) * width + x) * 3;
            // The canvas gives red, green, blue; the file wants blue first.
            out.U8(rgb[at + 2]);
            out.U8(rgb[at + 1]);
            out.U8(rgb[at]);
        }
        for (uint32_t pad = width * 3; pad < stride; ++pad) out.U8(0);
    }
    return out.Bytes();
}

}  // namespace artwork
