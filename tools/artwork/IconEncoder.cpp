/*
 * Builds a Windows icon file from a list of entries. Each entry first becomes an image blob: a PNG
 * from EncodePng, or a bitmap from EncodeImage. EncodeIcon then writes the 6-byte directory header
 * and one 16-byte directory entry per image, followed by the blobs in the same order, with each
 * entry's offset counted from the start of the file. A bitmap blob is a 40-byte info header, a
 * 256-entry palette at 8 bits, the colour rows bottom-up, then the 1-bit AND mask rows, also
 * bottom-up. PixelsOf decides opacity once, so the colour rows and the mask agree.
 */
#include "tools/artwork/IconEncoder.h"

#include <stdexcept>

#include "tools/artwork/BmpEncoder.h"
#include "tools/artwork/ByteWriter.h"
#include "tools/artwork/ColorQuantizer.h"
#include "tools/artwork/PngEncoder.h"

namespace artwork {

namespace {

constexpr uint32_t kDirectoryHeaderSize = 6;
constexpr uint32_t kDirectoryEntrySize = 16;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr size_t kPaletteEntries = 256;
// A pixel counts as opaque when its 8-bit alpha is at least 128; alpha 127 is masked out and is
// stored black in 8- and 24-bit images.
constexpr uint8_t kOpaqueFrom = 128;

struct IconPixel {
    Rgb8 rgb;
    bool opaque;
};

// Returns pixels row-major from the top row. Transparent pixels get black so the 24-bit colour
// rows show black under set mask bits.
std::vector<IconPixel> PixelsOf(const Canvas& picture)
{
    const std::vector<uint8_t> rgba = picture.ToRgba8();
    std::vector<IconPixel> pixels;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const bool opaque = rgba[i + 3] >= kOpaqueFrom;
        pixels.push_back(IconPixel{opaque ? Rgb8{rgba[i], rgba[i + 1], rgba[i + 2]} : Rgb8{0, 0, 0}, opaque});
    }
    return pixels;
}

void WriteAndMask(ByteWriter& out, const std::vector<IconPixel>& pixels, int width, int height)
{
    // Each mask row is padded to the length DibStride gives for 1 bit per pixel; bits past the
    // width stay 0.
    const uint32_t stride = DibStride(width, 1);
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < width; ++x) {
            // A set bit marks a transparent pixel, with bit 7 of each byte holding the leftmost
            // pixel: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
            if (!pixels[static_cast<size_t>(y) * width + x].opaque) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        out.Append(row);
    }
}

void WritePadding(ByteWriter& out, int width, int bitsPerPixel)
{
    // Starts counting at the bytes the pixels fill and writes zeros up to the stride; width 10 at
    // 24 bits fills (240 + 7) / 8 = 30 bytes.
    for (uint32_t pad = (width * bitsPerPixel + 7) / 8; pad < DibStride(width, bitsPerPixel); ++pad) out.U8(0);
}

std::vector<uint8_t> EncodeImage(const IconEntry& entry)
{
    const int width = entry.picture.Width();
    const int height = entry.picture.Height();
    const int bits = entry.bitsPerPixel;
    const std::vector<IconPixel> pixels = PixelsOf(entry.picture);
    // The size of the colour rows plus the mask rows; the header and palette are not counted.
    const uint32_t imageSize = DibStride(width, bits) * height + DibStride(width, 1) * height;

    ByteWriter out;
    out.U32(kInfoHeaderSize);
    out.I32(width);
    out.I32(height * 2);  // the colour rows and the mask rows
    out.U16(1);
    out.U16(static_cast<uint16_t>(bits));
    // Compression 0: the rows are stored uncompressed.
    out.U32(0);
    out.U32(imageSize);
    out.I32(0);
    out.I32(0);
    // The number of palette colours used: 256 at 8 bits, none otherwise.
    out.U32(bits == 8 ? kPaletteEntries : 0);
    out.U32(0);

    if (bits == 8) {
        // Entry 0 stays black for the transparent pixels; the picture's own
        // colours take the other 255.
        std::vector<Rgb8> opaque;
        for (const IconPixel& p : pixels) {
            if (p.opaque) opaque.push_back(p.rgb);
        }
        // Only opaque colours are quantised, to at most 255, so the palette index written below is
        // the quantiser's index plus 1.
        const ColorQuantizer quantizer(opaque, kPaletteEntries - 1);
        std::vector<Rgb8> palette{Rgb8{0, 0, 0}};
        palette.insert(palette.end(), quantizer.Palette().begin(), quantizer.Palette().end());
        // Pads the palette to exactly 256 entries to match the count in the header.
        palette.resize(kPaletteEntries, Rgb8{0, 0, 0});
        for (const Rgb8& color : palette) {
            // Palette entries are stored blue, green, red, then a zero reserved byte.
            out.U8(color[2]);
            out.U8(color[1]);
            out.U8(color[0]);
            out.U8(0);
        }
        for (int y = height - 1; y >= 0; --y) {
            for (int x = 0; x < width; ++x) {
                const IconPixel& p = pixels[static_cast<size_t>(y) * width + x];
                out.U8(p.opaque ? static_cast<uint8_t>(1 + quantizer.Nearest(p.rgb)) : 0);
            }
            WritePadding(out, width, 8);
        }
    } else if (bits == 24 || bits == 32) {
        // The 32-bit path reads the raw RGBA, keeping the alpha and the colour of transparent
        // pixels, unlike the blacked-out IconPixel colours.
        const std::vector<uint8_t> rgba = entry.picture.ToRgba8();
        for (int y = height - 1; y >= 0; --y) {
            for (int x = 0; x < width; ++x) {
                const size_t at = static_cast<size_t>(y) * width + x;
                if (bits == 32) {
                    out.U8(rgba[at * 4 + 2]);
                    out.U8(rgba[at * 4 + 1]);
                    out.U8(rgba[at * 4]);
                    out.U8(rgba[at * 4 + 3]);
                    continue;
                }
                out.U8(pixels[at].rgb[2]);
                out.U8(pixels[at].rgb[1]);
                out.U8(pixels[at].rgb[0]);
            }
            WritePadding(out, width, bits);
        }
    } else {
        throw std::invalid_argument("icon images are stored at 8, 24 or 32 bits per pixel");
    }
    // The mask follows the colour rows at every depth, including 32 bits.
    WriteAndMask(out, pixels, width, height);
    return out.Bytes();
}

}  // namespace

std::vector<uint8_t> EncodeIcon(const std::vector<IconEntry>& entries)
{
    std::vector<std::vector<uint8_t>> images;
    for (const IconEntry& entry : entries) {
        // A PNG image must be declared 32-bit.
        if (entry.png && entry.bitsPerPixel != 32) throw std::invalid_argument("PNG icon images are 32-bit");
        images.push_back(entry.png ? EncodePng(entry.picture) : EncodeImage(entry));
    }

    ByteWriter out;
    out.U16(0);
    out.U16(1);  // an icon, not a cursor
    out.U16(static_cast<uint16_t>(entries.size()));
    // The first image starts after the directory; three entries give 6 + 16 × 3 = 54.
    uint32_t offset = kDirectoryHeaderSize + kDirectoryEntrySize * static_cast<uint32_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const IconEntry& entry = entries[i];
        // A side of 256 is written as 0.
        if (entry.picture.Width() > 256 || entry.picture.Height() > 256)
            throw std::invalid_argument("icon images are at most 256 pixels a side");
        // Masking with 0xFF stores 256 as 0, as the check above expects.
        out.U8(static_cast<uint8_t>(entry.picture.Width() & 0xFF));
        out.U8(static_cast<uint8_t>(entry.picture.Height() & 0xFF));
        out.U8(0);  // colour count: 0 means 256 or more
        // Reserved byte.
        out.U8(0);
        // Colour planes.
        out.U16(1);
        out.U16(static_cast<uint16_t>(entry.bitsPerPixel));
        out.U32(static_cast<uint32_t>(images[i].size()));
        out.U32(offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    // Images are appended in directory order, so the offsets computed above point at them.
    for (const std::vector<uint8_t>& image : images) out.Append(image);
    return out.Bytes();
}

}  // namespace artwork
