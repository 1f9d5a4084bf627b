/*
 * Reads and writes uncompressed 24-bit Windows BMP data in a TBitmap's pixel surface and draws it
 * through a canvas. LoadFromBytes checks the headers, the size and the pixel range, builds a new
 * surface row by row and only then replaces pixels_, so a throw leaves the old picture in place.
 * SaveToBytes writes both headers and then the rows bottom-up, each padded to four bytes. Canvas
 * rebinds its one lazily made canvas on every call, so it follows a resize or a load.
 */
#include "Bitmap.h"

#include <cstring>

#include "SysUtils.h"

namespace forms {

namespace {

// The file header is 14 bytes; the info header must be at least 40, the size of its basic form.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
// Larger pictures than this are taken for damaged files rather than
// allocated.
constexpr std::int64_t kMaxSide = 16384;

// Little-endian reads; the caller makes sure the bytes are inside the span. The top byte is
// widened before its shift so bit 31 is not shifted into a signed int.
std::uint32_t ReadU32(std::span<const std::uint8_t> b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t ReadU16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
// Little-endian appends, lowest byte first.
void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<std::uint8_t>& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Every load failure throws EInvalidGraphic with this prefix and the reason.
[[noreturn]] void Invalid(const char* why) { throw EInvalidGraphic(std::string("Bitmap image is not valid: ") + why); }

}  // namespace

// In the surface's 0xAARRGGBB layout this is opaque white.
void TBitmap::SetSize(int width, int height) { pixels_.SetSize(width, height, 0xFFFFFFFFu); }

TColor TBitmap::TransparentColor() const
{
    if (fixedTransparentColor_) return *fixedTransparentColor_;
    if (pixels_.Empty()) return clNone;
    // Row Height()-1 is the bottom row, since rows run from the top.
    return PixelToColor(pixels_.Pixel(0, pixels_.Height() - 1));
}

void TBitmap::DrawAt(TCanvas& canvas, int x, int y) const
{
    if (Empty()) return;
    canvas.CopyPixels(x, y, pixels_, Transparent(), ColorToPixel(TransparentColor()));
}

TCanvas& TBitmap::Canvas()
{
    if (!canvas_) canvas_ = std::make_unique<TCanvas>();
    // Binding on each call keeps the canvas on pixels_ after SetSize or LoadFromBytes replace the
    // surface; the clip is the whole bitmap.
    canvas_->Bind(&pixels_, TPoint{0, 0}, pixels_.BoundsRect());
    return *canvas_;
}

void TBitmap::LoadFromBytes(std::span<const std::uint8_t> bytes)
{
    // Both headers, 54 bytes, must be present before any fixed offset below is read.
    if (bytes.size() < kFileHeaderSize + kInfoHeaderSize) Invalid("too short");
    if (bytes[0] != 'B' || bytes[1] != 'M') Invalid("no BM signature");
    const std::uint32_t pixelOffset = ReadU32(bytes, 10);
    const std::uint32_t infoSize = ReadU32(bytes, 14);
    // The whole info header must fit in the data; a longer header is accepted, and its extra
    // fields are skipped because pixelOffset locates the pixels.
    if (infoSize < kInfoHeaderSize || kFileHeaderSize + infoSize > bytes.size()) Invalid("unknown header");
    // Signed 32-bit fields, widened to 64 bits so the size arithmetic below cannot overflow.
    const std::int64_t width = static_cast<std::int32_t>(ReadU32(bytes, 18));
    const std::int64_t rawHeight = static_cast<std::int32_t>(ReadU32(bytes, 22));
    const std::uint16_t bitCount = ReadU16(bytes, 28);
    const std::uint32_t compression = ReadU32(bytes, 30);
    if (bitCount != 24) Invalid("only 24 bits per pixel are read");
    if (compression != 0) Invalid("compressed");
    // A negative height marks rows stored from the top down.
    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -rawHeight : rawHeight;
    if (width < 0 || width > kMaxSide || height > kMaxSide) Invalid("bad size");
    // Rows are padded to a multiple of four bytes: width 5 gives 15 bytes, rounded up to 16.
    const std::int64_t stride = (width * 3 + 3) & ~std::int64_t(3);
    if (pixelOffset < kFileHeaderSize + infoSize) Invalid("pixels overlap the header");
    // The last row must end inside the data; at most 16384 by 16384 pixels keeps the product well
    // inside 64 bits.
    if (static_cast<std::int64_t>(pixelOffset) + stride * height > static_cast<std::int64_t>(bytes.size()))
        Invalid("truncated");

    TSurface loaded(static_cast<int>(width), static_cast<int>(height));
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* src = bytes.data() + pixelOffset + stride * row;
        // A bottom-up file stores the bottom row first, so file row 0 becomes y = height - 1.
        const int y = topDown ? row : static_cast<int>(height) - 1 - row;
        std::uint32_t* dst = loaded.Row(y);
        // Each pixel is stored as blue, green, red and becomes opaque 0xFFRRGGBB.
        for (int x = 0; x < width; ++x, src += 3)
            dst[x] = 0xFF000000u | (std::uint32_t(src[2]) << 16) | (std::uint32_t(src[1]) << 8) | src[0];
    }
    pixels_ = std::move(loaded);
}

std::vector<std::uint8_t> TBitmap::SaveToBytes() const
{
    const int width = Width(), height = Height();
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize;
    std::vector<std::uint8_t> b;
    b.reserve(offset + stride * height);
    b.push_back('B');
    b.push_back('M');
    // File size: both headers plus the padded rows.
    PutU32(b, offset + stride * height);
    PutU32(b, 0);
    PutU32(b, offset);
    PutU32(b, kInfoHeaderSize);
    PutU32(b, static_cast<std::uint32_t>(width));
    // A positive height tells readers the rows are stored bottom-up.
    PutU32(b, static_cast<std::uint32_t>(height));
    // One plane, 24 bits, no compression, the pixel data size, 2835 pixels per metre both ways,
    // and no palette counts.
    PutU16(b, 1);
    PutU16(b, 24);
    PutU32(b, 0);
    PutU32(b, stride * height);
    PutU32(b, 2835);
    PutU32(b, 2835);
    PutU32(b, 0);
    PutU32(b, 0);
    // Rows from the bottom up, each pixel as blue, green, red with alpha dropped, then zeros up to
    // the stride.
    for (int y = height - 1; y >= 0; --y) {
        const std::uint32_t* row = pixels_.Row(y);
        for (int x = 0; x < width; ++x) {
            b.push_back(static_cast<std::uint8_t>(row[x]));
            b.push_back(static_cast<std::uint8_t>(row[x] >> 8));
            b.push_back(static_cast<std::uint8_t>(row[x] >> 16));
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(width) * 3; pad < stride; ++pad) b.push_back(0);
    }
    return b;
}

}  // namespace forms
