/*
 * Turns an icon file into its images up to a given side, each as 0xAARRGGBB pixels with rows top
 * down. DecodeIconImages walks the directory, hands PNG entries to DecodePng and the rest to
 * DecodeImage, which reads only 32-bit uncompressed bitmaps, and returns the results largest
 * first.
 */
#include "ui/ProgramIcon.h"

#include <algorithm>

#include "ui/PngDecoder.h"

namespace ui {

namespace {

// Icon files are little-endian; the caller has checked that the bytes exist.
std::uint32_t Read32(std::span<const std::uint8_t> b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t Read16(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}

// One image of the directory: a bitmap header, the colour rows bottom-up
// (each 32-bit pixel B, G, R, A), then the mask rows, which alpha makes moot.
bool DecodeImage(std::span<const std::uint8_t> dib, platform::IconImage& out)
{
    // The first field is the header's own size. The pixel rows start right after it, so a longer
    // header is accepted and skipped.
    if (dib.size() < 40 || Read32(dib, 0) < 40) return false;
    const auto width = static_cast<std::int32_t>(Read32(dib, 4));
    const auto doubledHeight = static_cast<std::int32_t>(Read32(dib, 8));
    const std::uint16_t bits = Read16(dib, 14);
    const std::uint32_t compression = Read32(dib, 16);
    // The stored height counts both the colour rows and the mask rows, so the image is half as
    // tall: 32 × 64 gives 32 × 32.
    const int height = doubledHeight / 2;
    if (bits != 32 || compression != 0 || width <= 0 || height <= 0 || width > 256 || height > 256) return false;
    const std::size_t start = Read32(dib, 0);
    const std::size_t rowBytes = std::size_t(width) * 4;
    // Only the colour rows must be present; the mask is never read.
    if (dib.size() < start + rowBytes * height) return false;
    out.width = width;
    out.height = height;
    out.pixels.resize(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up, so image row 0 comes from the last stored row.
        const std::size_t row = start + rowBytes * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &dib[row + std::size_t(x) * 4];
            out.pixels[std::size_t(y) * width + x] = (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) |
                                                     (std::uint32_t(p[1]) << 8) | p[0];
        }
    }
    return true;
}

}  // namespace

std::vector<platform::IconImage> DecodeIconImages(std::span<const std::uint8_t> ico, int largestSide)
{
    std::vector<platform::IconImage> images;
    // A reserved 0 and type 1 mark an icon; any other header, or a file shorter than six bytes,
    // gives no images.
    if (ico.size() < 6 || Read16(ico, 0) != 0 || Read16(ico, 2) != 1) return images;
    const std::uint16_t count = Read16(ico, 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + i * 16;
        // A directory cut short ends the walk, while an entry whose data lies outside the file is
        // only skipped.
        if (entry + 16 > ico.size()) break;
        const std::uint32_t size = Read32(ico, entry + 8);
        const std::uint32_t offset = Read32(ico, entry + 12);
        if (offset > ico.size() || size > ico.size() - offset) continue;
        // The directory names each image's size (0 for 256): larger ones are
        // not even decoded.
        const int side = ico[entry] == 0 ? 256 : ico[entry];
        if (side > largestSide) continue;
        platform::IconImage image;
        const auto bytes = ico.subspan(offset, size);
        if (!(IsPng(bytes) ? DecodePng(bytes, image) : DecodeImage(bytes, image))) continue;
        // The decoded size is checked again, since the directory's size byte need not match the
        // image.
        if (image.width <= largestSide && image.height <= largestSide) images.push_back(std::move(image));
    }
    // Sorts largest first; the sort is stable, so images of one width keep the directory's order.
    std::stable_sort(images.begin(), images.end(), [](const auto& a, const auto& b) { return a.width > b.width; });
    return images;
}

}  // namespace ui
