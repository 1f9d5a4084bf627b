// The committed artwork, read back with readers written independently of the
// generator: the launcher embeds these files as they stand, so a wrong size,
// depth, mask or a misplaced face would show on every player's screen.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/JpegSetup.h"

#include "forms/FormLayout.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads a whole file as raw bytes, or throws when the file cannot be opened.
Bytes ReadPath(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The committed files live in the folder named by the TOLV_ARTWORK_DIR macro.
Bytes ReadFile(const std::string& name) { return ReadPath(std::string(TOLV_ARTWORK_DIR) + "/" + name); }

// Where the window lays its controls out: its stored description, the one
// source of every place and size the pictures must fit.
const forms::TStoredLayout& Window()
{
    // The lambda runs once, on first use. Every test then shares the same parsed layout.
    static const forms::TStoredLayout layout = [] {
        const Bytes text = ReadPath(TOLV_MAIN_FORM);
        return forms::ReadStoredLayout(std::string(text.begin(), text.end()));
    }();
    return layout;
}

// Little-endian, as in BMP and ICO headers: bytes 0x34 0x12 give 0x1234. A read past the end
// throws instead of touching memory.
uint16_t U16(const Bytes& b, size_t at)
{
    if (at + 2 > b.size()) throw std::out_of_range("read past the end");
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

uint32_t U32(const Bytes& b, size_t at)
{
    if (at + 4 > b.size()) throw std::out_of_range("read past the end");
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Reinterprets the unsigned field, so a BMP's negative (top-down) height reads as negative.
int32_t I32(const Bytes& b, size_t at) { return static_cast<int32_t>(U32(b, at)); }

// Rows are padded to whole 4-byte words. Width 37 at 24 bits: (888 + 31) / 32 * 4 = 112 bytes, one
// more than 37 * 3. A 1-bit mask row 16 pixels wide takes 4 bytes.
uint32_t Stride(int width, int bits) { return static_cast<uint32_t>((width * bits + 31) / 32 * 4); }

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// An RGB picture, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    // Row-major with no bounds check; callers keep x and y inside the picture.
    Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Picture&) const = default;
};

// ---------------------------------------------------------------- JPEG

struct JpegFrame {
    // A list, not one value, so a file with more than one frame header shows up in the test.
    std::vector<uint8_t> frameMarkers;  // every SOFn marker found
    int precision = 0;
    int width = 0;
    int height = 0;
    // The second byte of each component's three-byte entry in the frame header.
    std::vector<uint8_t> sampling;  // H << 4 | V per component
};

// Walks the marker segments up to the start of the scan.
JpegFrame ReadJpegFrame(const Bytes& b)
{
    // A JPEG must open with the FF D8 start-of-image marker.
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) throw std::runtime_error("no JPEG start marker");
    JpegFrame frame;
    size_t at = 2;
    // Four bytes are needed to hold a marker and its length.
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) throw std::runtime_error("marker expected");
        const uint8_t marker = b[at + 1];
        // Extra FF bytes before a marker are padding; this step skips one of them and looks again.
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        // The big-endian length counts its own two bytes but not the marker, so the next segment
        // starts at at + 2 + length.
        const size_t length = static_cast<size_t>(b[at + 2]) << 8 | b[at + 3];
        if (at + 2 + length > b.size()) throw std::runtime_error("segment past the end");
        // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // conditioning).
        const bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame) {
            const size_t s = at + 4;
            frame.frameMarkers.push_back(marker);
            frame.precision = b[s];
            frame.height = b[s + 1] << 8 | b[s + 2];
            frame.width = b[s + 3] << 8 | b[s + 4];
            const int components = b[s + 5];
            // Each component entry is id, sampling, quantisation table, three bytes in all; the
            // middle one holds H in the high nibble and V in the low.
            for (int c = 0; c < components; ++c) frame.sampling.push_back(b[s + 6 + c * 3 + 1]);
        }
        // The entropy-coded data after start of scan is not split into segments, so the walk
        // cannot go on past it.
        if (marker == 0xDA) break;  // start of scan: the headers are over
        at += 2 + length;
    }
    return frame;
}

// Decodes as the launcher does: libjpeg, RGB out, the accurate integer DCT.
Picture DecodeJpeg(const Bytes& bytes)
{
    // The pixels come back packed as three bytes each, RGB order.
    const platform::jpeg::RgbPicture decoded = platform::jpeg::DecodeRgbInMemory(bytes);
    Picture picture{decoded.width, decoded.height, {}};
    // The i + 2 bound drops a trailing partial triple rather than reading past the buffer.
    for (std::size_t i = 0; i + 2 < decoded.rgb.size(); i += 3)
        picture.pixels.push_back(Rgb{decoded.rgb[i], decoded.rgb[i + 1], decoded.rgb[i + 2]});
    return picture;
}

const Picture& Background()
{
    // Decoded once and shared by every test that compares against the background.
    static const Picture background = DecodeJpeg(ReadFile("background.jpg"));
    return background;
}

// ---------------------------------------------------------------- BMP

struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;  // as stored: positive means bottom-up
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;
    Picture picture;
};

Bitmap ReadBmp(const Bytes& b)
{
    // Checks the signature, that the stored file size equals the real length, and that the info
    // header is the 40-byte kind.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') throw std::runtime_error("no BM signature");
    if (U32(b, 2) != b.size()) throw std::runtime_error("file size field does not match the file");
    if (U32(b, 14) != 40) throw std::runtime_error("not a BITMAPINFOHEADER");
    Bitmap bmp;
    bmp.width = I32(b, 18);
    bmp.height = I32(b, 22);
    bmp.bitsPerPixel = U16(b, 28);
    bmp.compression = U32(b, 30);
    if (U16(b, 26) != 1) throw std::runtime_error("planes must be 1");
    // Other depths and non-positive sizes return the header fields with an empty picture; the
    // tests then fail on those fields rather than on pixels.
    if (bmp.bitsPerPixel != 24 || bmp.width <= 0 || bmp.height <= 0) return bmp;
    const uint32_t offset = U32(b, 10);
    const uint32_t stride = Stride(bmp.width, 24);
    // The product is taken in 64 bits so a huge height cannot wrap the bound check.
    if (offset + static_cast<uint64_t>(stride) * bmp.height > b.size()) throw std::runtime_error("pixels past the end");
    bmp.picture.width = bmp.width;
    bmp.picture.height = bmp.height;
    for (int y = 0; y < bmp.height; ++y) {
        // Rows are stored bottom-up, so picture row 0 reads the last stored row.
        const size_t row = offset + static_cast<size_t>(bmp.height - 1 - y) * stride;
        for (int x = 0; x < bmp.width; ++x) {
            // Each stored pixel is blue, green, red; the order is swapped to RGB here.
            bmp.picture.pixels.push_back(Rgb{b[row + x * 3 + 2], b[row + x * 3 + 1], b[row + x * 3]});
        }
    }
    return bmp;
}

struct ButtonSpec {
    const char* name;
    int left, top, width, height;
    std::vector<const char*> looks;
};

// Takes each button's place from the window description, so the tests check the files against the
// same layout the window uses. btnSystem lists no pressed look, and the loops over looks never
// open a file for one.
const std::vector<ButtonSpec>& Buttons()
{
    static const std::vector<ButtonSpec> buttons = [] {
        const std::pair<const char*, std::vector<const char*>> looks[] = {
            {"btnPlay", {"normal", "hover", "down"}},     {"btnExit", {"normal", "hover", "down"}},
            {"btnMinimize", {"normal", "hover", "down"}}, {"btnSystem", {"normal", "hover"}},
            {"btnOptions", {"normal", "hover", "down"}},  {"btnRealm", {"normal", "hover", "down"}},
            {"btnSupport", {"normal", "hover", "down"}},
        };
        std::vector<ButtonSpec> specs;
        for (const auto& [name, buttonLooks] : looks) {
            const forms::TStoredPlace& place = Window().Control(name);
            specs.push_back(ButtonSpec{name, place.left, place.top, place.width, place.height, buttonLooks});
        }
        return specs;
    }();
    return buttons;
}

Picture ReadButton(const std::string& name, const std::string& look)
{
    // Button files are named as name_look.bmp, for example btnPlay_hover.bmp.
    return ReadBmp(ReadFile(name + "_" + look + ".bmp")).picture;
}

// Copies a rectangle pixel by pixel; the rectangle must lie inside the source picture.
Picture Cut(const Picture& from, int left, int top, int width, int height)
{
    Picture out{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) out.pixels.push_back(from.At(left + x, top + y));
    }
    return out;
}

// The mean absolute difference per channel, from 0 to 255. Example: every pixel off by 3 in one
// channel only gives 1.0. The loop runs over a's pixels, so b must be at least as large.
double MeanDifference(const Picture& a, const Picture& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        sum += std::abs(a.pixels[i].r - b.pixels[i].r) + std::abs(a.pixels[i].g - b.pixels[i].g) +
               std::abs(a.pixels[i].b - b.pixels[i].b);
    }
    return sum / (3.0 * a.pixels.size());
}

// The average Rec. 709 luma of the picture, from 0 to 255.
double Brightness(const Picture& p)
{
    double sum = 0;
    for (const Rgb& c : p.pixels) sum += 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    return sum / p.pixels.size();
}

// ---------------------------------------------------------------- ICO

struct IconImage {
    int width = 0;
    int height = 0;
    int bits = 0;
    std::vector<Rgb> colors;     // top row first; as stored, black under the mask
    std::vector<uint8_t> alpha;  // 32-bit images only
    std::vector<bool> masked;    // AND mask: true = transparent; for a PNG, alpha below half
    bool png = false;
};

// PNG stores its numbers big-endian. at() throws on a read past the end instead of going out of
// bounds.
uint32_t Big32(const Bytes& b, size_t at)
{
    return (uint32_t(b.at(at)) << 24) | (uint32_t(b.at(at + 1)) << 16) | (uint32_t(b.at(at + 2)) << 8) | b.at(at + 3);
}

// An image stored as PNG: 8-bit RGBA, read back with zlib and the five row
// filters undone.
IconImage ReadPngIconImage(const Bytes& b, size_t at, size_t size, int entryWidth, int entryHeight)
{
    IconImage image;
    image.png = true;
    image.bits = 32;
    Bytes packed;
    // Skips the 8-byte signature. Each chunk is 4 length bytes, 4 type bytes, the data and a
    // 4-byte CRC, hence the step of 12 + length. CRCs are not checked.
    for (size_t p = at + 8; p + 12 <= at + size;) {
        const uint32_t length = Big32(b, p);
        const std::string type(b.begin() + static_cast<std::ptrdiff_t>(p + 4),
                               b.begin() + static_cast<std::ptrdiff_t>(p + 8));
        if (type == "IHDR") {
            image.width = static_cast<int>(Big32(b, p + 8));
            image.height = static_cast<int>(Big32(b, p + 12));
            // Byte 8 of the header data is the bit depth, byte 9 the colour type (6 is RGBA) and
            // byte 12 the interlace method.
            if (b.at(p + 16) != 8 || b.at(p + 17) != 6 || b.at(p + 20) != 0)
                throw std::runtime_error("the PNG image is not 8-bit RGBA without interlace");
        }
        // The image data may be split over several IDAT chunks, so they are joined before
        // inflating.
        if (type == "IDAT")
            packed.insert(packed.end(), b.begin() + static_cast<std::ptrdiff_t>(p + 8),
                          b.begin() + static_cast<std::ptrdiff_t>(p + 8 + length));
        p += 12 + length;
    }
    if (image.width != entryWidth || image.height != entryHeight)
        throw std::runtime_error("icon directory and PNG header disagree");
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    // Each row is one filter byte and four bytes per pixel. At 128 pixels that is 513 bytes a row,
    // 65,664 in all.
    Bytes raw((rowBytes + 1) * image.height);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    // The data must inflate to exactly the expected size; a shorter or longer stream fails.
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        rawSize != raw.size())
        throw std::runtime_error("the PNG image's data does not inflate to its rows");
    // The first row's row above counts as zeros, as the PNG filters define.
    Bytes previous(rowBytes, 0);
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = &raw[y * (rowBytes + 1) + 1];
        const int filter = row[-1];
        for (size_t i = 0; i < rowBytes; ++i) {
            // a is the same channel one pixel to the left, up the byte above, c the byte
            // above-left; at the left edge a and c are zero.
            const int a = i >= 4 ? row[i - 4] : 0, up = previous[i], c = i >= 4 ? previous[i - 4] : 0;
            const int p = a + up - c, pa = std::abs(p - a), pb = std::abs(p - up), pc = std::abs(p - c);
            // Paeth picks whichever neighbour is nearest to a + up - c, preferring a, then up,
            // then c on ties.
            const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
            // Filter 0 and any unlisted value add nothing.
            const int predicted = filter == 1   ? a
                                  : filter == 2 ? up
                                  : filter == 3 ? (a + up) / 2
                                  : filter == 4 ? paeth
                                                : 0;
            // The sum wraps modulo 256, which is how PNG filters are undone.
            row[i] = static_cast<uint8_t>(row[i] + predicted);
        }
        // The next row predicts from this reconstructed row, not from the filtered bytes.
        previous.assign(row, row + rowBytes);
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* px = row + x * 4;
            image.colors.push_back(Rgb{px[0], px[1], px[2]});
            image.alpha.push_back(px[3]);
            // A PNG has no AND mask, so one is derived from alpha at the same 128 cut that the
            // 32-bit bitmap test uses.
            image.masked.push_back(px[3] < 128);
        }
    }
    return image;
}

// Reads a bitmap image inside an icon. The header height counts the colour rows and the mask rows,
// so it is twice the image height.
IconImage ReadIconImage(const Bytes& b, size_t at, size_t size, int entryWidth, int entryHeight, int entryBits)
{
    if (U32(b, at) != 40) throw std::runtime_error("icon image is not a BITMAPINFOHEADER bitmap");
    IconImage image;
    image.width = I32(b, at + 4);
    image.height = I32(b, at + 8) / 2;
    image.bits = U16(b, at + 14);
    if (image.width != entryWidth || image.height != entryHeight || image.bits != entryBits) {
        throw std::runtime_error("icon directory and image header disagree");
    }
    if (I32(b, at + 8) != 2 * entryHeight || U32(b, at + 16) != 0)
        throw std::runtime_error("bad height or compression");
    size_t p = at + 40;
    std::vector<Rgb> palette;
    if (image.bits == 8) {
        // A used-colour count of zero means a full 256-entry palette.
        const uint32_t used = U32(b, at + 32) == 0 ? 256 : U32(b, at + 32);
        for (uint32_t i = 0; i < used; ++i, p += 4) palette.push_back(Rgb{b[p + 2], b[p + 1], b[p]});
    }
    const uint32_t colorStride = Stride(image.width, image.bits);
    const uint32_t maskStride = Stride(image.width, 1);
    // The image must end exactly after header, palette, colour rows and mask rows. A 16-pixel
    // 8-bit image is 40 + 1024 + 256 + 64 = 1384 bytes.
    if (p + static_cast<size_t>(colorStride + maskStride) * image.height != at + size) {
        throw std::runtime_error("icon image size does not match its rows");
    }
    const int w = image.width;
    const int h = image.height;
    image.colors.resize(static_cast<size_t>(w) * h);
    // Images with no alpha channel count as fully opaque.
    image.alpha.resize(static_cast<size_t>(w) * h, 255);
    image.masked.resize(static_cast<size_t>(w) * h);
    for (int row = 0; row < h; ++row) {
        // Stored rows run bottom-up like other bitmaps.
        const int y = h - 1 - row;
        const size_t line = p + static_cast<size_t>(row) * colorStride;
        // The whole AND mask follows after all the colour rows.
        const size_t maskLine = p + static_cast<size_t>(colorStride) * h + static_cast<size_t>(row) * maskStride;
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            if (image.bits == 8) {
                const uint8_t index = b[line + x];
                if (index >= palette.size()) throw std::runtime_error("palette index out of range");
                image.colors[i] = palette[index];
            } else {
                const size_t px = line + static_cast<size_t>(x) * (image.bits / 8);
                image.colors[i] = Rgb{b[px + 2], b[px + 1], b[px]};
                if (image.bits == 32) image.alpha[i] = b[px + 3];
            }
            // The first pixel is the byte's highest bit: x = 0 reads bit 7 of byte 0, x = 9 bit 6
            // of byte 1.
            image.masked[i] = (b[maskLine + x / 8] >> (7 - x % 8) & 1) != 0;
        }
    }
    return image;
}

std::vector<IconImage> ReadIcon(const Bytes& b)
{
    // An icon file starts with a reserved zero and type 1.
    if (U16(b, 0) != 0 || U16(b, 2) != 1) throw std::runtime_error("not an icon file");
    const int count = U16(b, 4);
    std::vector<IconImage> images;
    for (int i = 0; i < count; ++i) {
        // A 6-byte header, then one 16-byte directory entry per image.
        const size_t entry = 6 + static_cast<size_t>(i) * 16;
        // A byte cannot hold 256, so 0 stands for it.
        const int width = b.at(entry) == 0 ? 256 : b.at(entry);
        const int height = b.at(entry + 1) == 0 ? 256 : b.at(entry + 1);
        const int bits = U16(b, entry + 6);
        const uint32_t size = U32(b, entry + 8);
        const uint32_t offset = U32(b, entry + 12);
        if (static_cast<uint64_t>(offset) + size > b.size()) throw std::runtime_error("icon image past the end");
        constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // The image data is told apart by the PNG signature, not by any directory field.
        const bool png = size >= 8 && std::equal(kPngSignature, kPngSignature + 8, b.begin() + offset);
        images.push_back(png ? ReadPngIconImage(b, offset, size, width, height)
                             : ReadIconImage(b, offset, size, width, height, bits));
    }
    return images;
}

const std::vector<IconImage>& Icon()
{
    static const std::vector<IconImage> icon = ReadIcon(ReadFile("MAINICON.ico"));
    return icon;
}

// Returns the first image with that size and depth, or throws if there is none.
const IconImage& IconAt(int size, int bits)
{
    for (const IconImage& image : Icon()) {
        if (image.width == size && image.bits == bits) return image;
    }
    throw std::runtime_error("no icon image of that size and depth");
}

// ================================================================ tests

TEST(BackgroundPicture, IsABaselineJpegAtFullColourResolution)
{
    const JpegFrame frame = ReadJpegFrame(ReadFile("background.jpg"));
    // Exactly one frame header, and it is C0.
    EXPECT_EQ(frame.frameMarkers, std::vector<uint8_t>{0xC0}) << "one baseline frame, not progressive or extended";
    EXPECT_EQ(frame.precision, 8);
    EXPECT_EQ(frame.width, Window().clientWidth);
    EXPECT_EQ(frame.height, Window().clientHeight);
    // 0x11 is H = 1, V = 1 for each of the three components.
    EXPECT_EQ(frame.sampling, (std::vector<uint8_t>{0x11, 0x11, 0x11})) << "three components, none subsampled";
}

TEST(BackgroundPicture, DecodesToTheWindowSize)
{
    EXPECT_EQ(Background().width, Window().clientWidth);
    EXPECT_EQ(Background().height, Window().clientHeight);
}

TEST(BackgroundPicture, LeavesTheTitleAreaDarkForTheWhiteTitleText)
{
    // The title is drawn in white over the title label at run time; any
    // bright spot there would swallow letters.
    const forms::TStoredPlace& label = Window().Control("lblTitle");
    const Picture title = Cut(Background(), label.left, label.top, label.width, label.height);
    double brightest = 0;
    // The tightest test is the brightest single pixel, not the average, so one bright spot is
    // enough to fail.
    for (const Rgb& c : title.pixels) brightest = std::max(brightest, 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b);
    EXPECT_LT(brightest, 100.0);
}

TEST(BackgroundPicture, FramesTheNewsPanelInTheMarginsTheBrowserLeaves)
{
    // The browser covers the news panel's box; the frame around it must
    // show in the columns it leaves at each side and in the three rows below.
    // A frame line stands out from the dark panel next to it.
    const Picture& bg = Background();
    const forms::TStoredPlace& panel = Window().Control("WebBrowser");
    // Right() is taken to be left plus width, and the right margin is what stays of the client
    // width past it.
    const int rightMargin = Window().clientWidth - panel.Right();
    ASSERT_GT(panel.left, 0);
    ASSERT_GT(rightMargin, 0);
    const struct {
        const char* where;
        int x, y, w, h;
        int insideX, insideY;  // a strip just inside the panel, for contrast
    } margins[] = {
        {"left", 0, panel.top + 30, panel.left, panel.height - 60, panel.left, panel.top + 30},
        {"right", panel.Right(), panel.top + 30, rightMargin, panel.height - 60, panel.Right() - rightMargin - 1,
         panel.top + 30},
        {"below", panel.left + 37, panel.Bottom(), panel.width - 80, 3, panel.left + 37, panel.Bottom() - 3},
    };
    for (const auto& m : margins) {
        SCOPED_TRACE(m.where);
        const double frame = Brightness(Cut(bg, m.x, m.y, m.w, m.h));
        const double panel = Brightness(Cut(bg, m.insideX, m.insideY, m.w, m.h));
        // The frame must beat the panel next to it by more than 40 luma levels.
        EXPECT_GT(frame, panel + 40.0);
    }
}

TEST(ButtonPictures, AreUncompressed24BitBitmapsOfTheButtonSize)
{
    for (const ButtonSpec& button : Buttons()) {
        for (const char* look : button.looks) {
            const std::string file = std::string(button.name) + "_" + look + ".bmp";
            SCOPED_TRACE(file);
            const Bitmap bmp = ReadBmp(ReadFile(file));
            EXPECT_EQ(bmp.width, button.width);
            // This also rules out top-down files, which store a negative height.
            EXPECT_EQ(bmp.height, button.height) << "positive height: rows stored bottom-up";
            EXPECT_EQ(bmp.bitsPerPixel, 24);
            EXPECT_EQ(bmp.compression, 0u) << "BI_RGB";
        }
    }
}

TEST(ButtonPictures, EveryLookOfAButtonDiffersFromItsOtherLooks)
{
    for (const ButtonSpec& button : Buttons()) {
        for (size_t i = 0; i < button.looks.size(); ++i) {
            // Starting j after i compares each pair of looks once.
            for (size_t j = i + 1; j < button.looks.size(); ++j) {
                SCOPED_TRACE(std::string(button.name) + ": " + button.looks[i] + " vs " + button.looks[j]);
                const Picture a = ReadButton(button.name, button.looks[i]);
                const Picture b = ReadButton(button.name, button.looks[j]);
                // Clearly different, not a stray pixel or two.
                EXPECT_GT(MeanDifference(a, b), 2.0);
            }
        }
    }
}

TEST(ButtonPictures, HoverIsBrighterAndPressedIsDarkerWhereTheLookSaysSo)
{
    const struct {
        const char* name;
        const char* brighter;
        const char* darker;
    } cases[] = {
        {"btnPlay", "hover", "normal"},   {"btnPlay", "normal", "down"},      {"btnExit", "hover", "normal"},
        {"btnExit", "normal", "down"},    {"btnMinimize", "hover", "normal"}, {"btnMinimize", "normal", "down"},
        {"btnSystem", "hover", "normal"}, {"btnOptions", "hover", "normal"},  {"btnOptions", "normal", "down"},
        {"btnRealm", "hover", "normal"},  {"btnRealm", "normal", "down"},     {"btnSupport", "hover", "normal"},
        {"btnSupport", "down", "normal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.brighter + " brighter than " + c.darker);
        EXPECT_GT(Brightness(ReadButton(c.name, c.brighter)), Brightness(ReadButton(c.name, c.darker)));
    }
}

TEST(ButtonPictures, CaptionButtonsNormalLookIsTheBackgroundToThePixel)
{
    // The close and minimise buttons sit on the title strip; their normal
    // pictures must be exactly what the decoded background shows there.
    for (const char* name : {"btnExit", "btnMinimize"}) {
        // The inner loop only finds the spec with this name, so a name missing from Buttons checks
        // nothing.
        for (const ButtonSpec& button : Buttons()) {
            if (std::string(button.name) != name) continue;
            SCOPED_TRACE(name);
            // Exact equality through Picture's defaulted ==, so a single differing pixel fails.
            EXPECT_EQ(ReadButton(name, "normal"),
                      Cut(Background(), button.left, button.top, button.width, button.height));
        }
    }
}

TEST(ButtonPictures, BackgroundShowsEachButtonsNormalFaceAtItsPlace)
{
    // So that the window looks whole under and around its buttons: the
    // face in the background differs from the picture only by the JPEG's
    // rounding, while the same face a step or two to the side would not.
    for (const ButtonSpec& button : Buttons()) {
        SCOPED_TRACE(button.name);
        const Picture normal = ReadButton(button.name, "normal");
        const double atPlace = MeanDifference(normal,
                                              Cut(Background(), button.left, button.top, button.width, button.height));
        // The shifted cut is 2 pixels right and 1 down.
        const double shifted = MeanDifference(
            normal, Cut(Background(), button.left + 2, button.top + 1, button.width, button.height));
        EXPECT_LT(atPlace, 6.0);
        // A face shifted aside must differ by more than 10, and by more than four times the error
        // at the true place. Example: atPlace 3 asks for more than 12.
        EXPECT_GT(shifted, std::max(10.0, 4.0 * atPlace));
    }
}

// Every size a desktop asks for, up to the app grids' 256 pixels; the small
// ones at the old displays' depths too; 128 and 256 pixels as PNG, as icon
// files keep the large sizes.
TEST(ProgramIcon, HoldsSevenSizesTheSmallOnesAtThreeDepths)
{
    // A multiset of (size, depth) pairs, so a duplicate image makes the comparison fail.
    std::multiset<std::pair<int, int>> found;
    for (const IconImage& image : Icon()) {
        EXPECT_EQ(image.width, image.height);
        // PNG storage exactly when the image is 128 pixels or larger.
        EXPECT_EQ(image.png, image.width >= 128) << image.width;
        found.insert({image.width, image.bits});
    }
    // 15 images in all: 256, 128 and 64 at 32 bits only, and 48, 32, 24 and 16 at 8, 24 and 32
    // bits.
    const std::multiset<std::pair<int, int>> expected = {{256, 32}, {128, 32}, {64, 32}, {48, 8},  {48, 24},
                                                         {48, 32},  {32, 8},   {32, 24}, {32, 32}, {24, 8},
                                                         {24, 24},  {24, 32},  {16, 8},  {16, 24}, {16, 32}};
    EXPECT_EQ(found, expected);
}

TEST(ProgramIcon, EveryImageIsARoundEmblemOnATransparentSquare)
{
    for (const IconImage& image : Icon()) {
        SCOPED_TRACE(std::to_string(image.width) + " px at " + std::to_string(image.bits) + " bits");
        const int n = image.width;
        // The row-major index of the middle pixel; for n = 16 that is 8 * 16 + 8 = 136.
        const size_t centre = static_cast<size_t>(n / 2) * n + n / 2;
        // The four corners: top-left, top-right, bottom-left and bottom-right.
        for (size_t corner : {size_t{0}, static_cast<size_t>(n - 1), static_cast<size_t>(n) * (n - 1),
                              static_cast<size_t>(n) * n - 1}) {
            EXPECT_TRUE(image.masked[corner]) << "corners lie outside the disc";
            // A PNG has no stored AND mask, so the colour under its transparent pixels is left
            // unchecked.
            if (!image.png) {
                EXPECT_EQ(image.colors[corner], (Rgb{0, 0, 0})) << "transparent pixels are black under the mask";
            }
            if (image.bits == 32) {
                EXPECT_EQ(image.alpha[corner], 0);
            }
        }
        EXPECT_FALSE(image.masked[centre]);
        if (image.bits == 32) {
            EXPECT_EQ(image.alpha[centre], 255);
        }
        // The mask agrees with the alpha channel, so old and new drawing
        // code show the same outline.
        if (image.bits != 32) continue;
        for (size_t i = 0; i < image.alpha.size(); ++i)
            EXPECT_EQ(image.masked[i], image.alpha[i] < 128) << "pixel " << i;
    }
}

TEST(ProgramIcon, LowerDepthsShowTheSameColoursAsTheFullColourImage)
{
    for (int size : {48, 32, 24, 16}) {
        const IconImage& full = IconAt(size, 32);
        for (int bits : {24, 8}) {
            SCOPED_TRACE(std::to_string(size) + " px at " + std::to_string(bits) + " bits");
            const IconImage& lower = IconAt(size, bits);
            double error = 0;
            int opaque = 0;
            for (size_t i = 0; i < full.colors.size(); ++i) {
                // The masks must agree pixel for pixel. ASSERT ends this case at the first
                // mismatch, before colours are compared.
                ASSERT_EQ(lower.masked[i], full.masked[i]);
                if (full.masked[i]) continue;
                ++opaque;
                error += std::abs(lower.colors[i].r - full.colors[i].r) +
                         std::abs(lower.colors[i].g - full.colors[i].g) +
                         std::abs(lower.colors[i].b - full.colors[i].b);
            }
            // More than half the pixels must be opaque, so an almost empty image cannot pass with
            // no error.
            ASSERT_GT(opaque, size * size / 2);
            // 24 bits keep the colours; the 256-colour palette comes close.
            EXPECT_LE(error / (3.0 * opaque), bits == 24 ? 0.0 : 4.0);
        }
    }
}

}  // namespace
