/*
 * Decodes the PNG images held in icon files into 0xAARRGGBB pixels. DecodePng walks the chunks,
 * takes the size from IHDR and joins the IDAT data. Inflate then unpacks that data block by block:
 * BitReader feeds bits to the Huffman decoding in InflateBlock, and ReadDynamicCodes supplies a
 * block's own codes where it has them. Unfilter rebuilds the rows in place, and the pixels are
 * packed last. The output size is fixed from the header before inflating and is the limit every
 * block is checked against, so the buffer never grows beyond one image of at most 256 × 256.
 */
#include "ui/PngDecoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace ui {

namespace {

// The eight bytes every PNG begins with; IsPng compares them, and chunk parsing starts right after
// them.
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Icons hold no larger image, so a longer side is refused; this also caps the inflated buffer at
// 256 × (256 × 4 + 1) = 262400 bytes.
constexpr int kMaxSide = 256;
// Only 8-bit RGBA is accepted, so each pixel is four bytes and a byte's left neighbour for the
// filters is four bytes back.
constexpr int kBytesPerPixel = 4;

// PNG stores lengths and sizes most significant byte first; the caller must have checked that four
// bytes exist at `at`.
std::uint32_t ReadBig32(std::span<const std::uint8_t> b, std::size_t at)
{
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           b[at + 3];
}

// The bits of a deflate stream, least significant first.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> data) : data_(data) {}

    // Returns the next `count` bits as a number whose first bit read is its lowest, topping the
    // buffer up a byte at a time, and false when the data runs out. `count` is at most 16 here
    // (the stored block's length fields), so the buffer never holds more than 23 bits. A count of
    // 0 gives 0 and reads nothing, which the tables' zero extra-bit entries rely on.
    bool Bits(int count, std::uint32_t& value)
    {
        while (held_ < count) {
            if (at_ >= data_.size()) return false;
            buffer_ |= std::uint32_t(data_[at_++]) << held_;
            held_ += 8;
        }
        value = buffer_ & ((1u << count) - 1);
        buffer_ >>= count;
        held_ -= count;
        return true;
    }
    // Fewer than 8 bits are ever held between reads: they are the rest of
    // the byte last read.
    void SkipToByte()
    {
        buffer_ = 0;
        held_ = 0;
    }
    // Copies `count` whole bytes from the read position, so it only fits when no bits are held, as
    // after SkipToByte and a stored block's two 16-bit fields. The check is written as a
    // subtraction so that a huge count cannot wrap.
    bool Bytes(std::size_t count, std::vector<std::uint8_t>& out)
    {
        if (data_.size() - at_ < count) return false;
        out.insert(out.end(), data_.begin() + static_cast<std::ptrdiff_t>(at_),
                   data_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
        at_ += count;
        return true;
    }

private:
    std::span<const std::uint8_t> data_;
    // `at_` is the next unread byte; `buffer_` keeps the `held_` bits already read from the data
    // but not yet handed out, lowest first.
    std::size_t at_ = 0;
    std::uint32_t buffer_ = 0;
    int held_ = 0;
};

// A canonical Huffman code: how many codes each length has, and the
// symbols in code order.
struct Huffman {
    // counts[n] is how many symbols have an n-bit code; `symbols` lists them shortest code first,
    // and by symbol number within a length.
    std::array<std::uint16_t, 16> counts{};
    std::vector<std::uint16_t> symbols;

    // False for lengths that give more codes than a length allows.
    bool Build(const std::uint8_t* lengths, int n)
    {
        counts.fill(0);
        for (int s = 0; s < n; ++s) ++counts[lengths[s]];
        counts[0] = 0;
        // `left` is how many codes of the current length are still free; it doubles with each
        // length. Lengths {1,1} leave 0 and pass, while {1,1,1} give −1 and fail. Incomplete sets
        // pass, and symbols of length 0 get no code.
        int left = 1;
        for (int length = 1; length < 16; ++length) {
            left = left * 2 - counts[length];
            if (left < 0) return false;
        }
        std::array<std::uint16_t, 16> offsets{};
        // offsets[n] is where the n-bit codes start in `symbols`; filling in symbol order keeps
        // each length's symbols ascending, as a canonical code assigns them.
        for (int length = 1; length < 15; ++length) offsets[length + 1] = offsets[length] + counts[length];
        symbols.assign(static_cast<std::size_t>(n), 0);
        for (int s = 0; s < n; ++s)
            if (lengths[s] != 0) symbols[offsets[lengths[s]]++] = static_cast<std::uint16_t>(s);
        return true;
    }

    // The next symbol, or -1.
    int Decode(BitReader& in) const
    {
        // Reads one bit at a time, first bit highest, and at each length tests whether the code
        // falls among that length's codes: `first` is that length's first code and `index` is
        // where its symbols start. For lengths A=1, B=2, C=2, bit 0 gives A; bits 1,0 give code 2
        // at length 2, and 2 − first 2 = 0 gives B. Gives −1 when the data ends or no code of up
        // to 15 bits matches.
        int code = 0;
        int first = 0;
        int index = 0;
        for (int length = 1; length < 16; ++length) {
            std::uint32_t bit = 0;
            if (!in.Bits(1, bit)) return -1;
            code |= static_cast<int>(bit);
            const int count = counts[length];
            if (code - first < count) return symbols[static_cast<std::size_t>(index + code - first)];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }
};

// Base values and extra-bit counts for the 29 length symbols 257–285 and the 30 distance symbols.
// Symbol 265, for example, is l = 8: base 11 plus one extra bit, so length 11 or 12.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                             33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block sends the code lengths of the code-length code's 19 symbols.
constexpr std::uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Decodes one compressed block into `out` up to its end symbol. Gives false on bad data or when
// the output would pass `limit`. Copies read back from `out` itself, so the output of earlier
// blocks serves as history.
bool InflateBlock(BitReader& in, const Huffman& literals, const Huffman& distances, std::vector<std::uint8_t>& out,
                  std::size_t limit)
{
    for (;;) {
        const int symbol = literals.Decode(in);
        if (symbol < 0) return false;
        if (symbol < 256) {
            if (out.size() >= limit) return false;
            out.push_back(static_cast<std::uint8_t>(symbol));
            continue;
        }
        if (symbol == 256) return true;
        const int l = symbol - 257;
        // Symbols 286 and 287 exist in the fixed code but stand for no length.
        if (l >= 29) return false;
        std::uint32_t extra = 0;
        if (!in.Bits(kLengthExtra[l], extra)) return false;
        const std::size_t length = kLengthBase[l] + extra;
        const int d = distances.Decode(in);
        if (d < 0 || d >= 30 || !in.Bits(kDistanceExtra[d], extra)) return false;
        const std::size_t distance = kDistanceBase[d] + extra;
        // A distance that reaches before the first byte, or a copy that would pass `limit`, fails
        // before anything is written.
        if (distance > out.size() || out.size() + length > limit) return false;
        // Bytes go one at a time so that a copy may overlap what it writes: distance 1, length 4
        // repeats the last byte four times.
        for (std::size_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    }
}

// Reads a dynamic block's own codes: first the code-length code, then, with it, the lengths of the
// literal/length and distance codes, sent as one run.
bool ReadDynamicCodes(BitReader& in, Huffman& literals, Huffman& distances)
{
    std::uint32_t hlit = 0, hdist = 0, hclen = 0;
    if (!in.Bits(5, hlit) || !in.Bits(5, hdist) || !in.Bits(4, hclen)) return false;
    hlit += 257;
    hdist += 1;
    hclen += 4;
    // The five-bit fields could name up to 288 literal and 32 distance codes; more than the 286
    // and 30 the tables cover are refused.
    if (hlit > 286 || hdist > 30) return false;
    std::uint8_t codeLengths[19] = {};
    for (std::uint32_t i = 0; i < hclen; ++i) {
        std::uint32_t length = 0;
        if (!in.Bits(3, length)) return false;
        codeLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(length);
    }
    Huffman lengthCode;
    if (!lengthCode.Build(codeLengths, 19)) return false;
    // One array holds both codes' lengths, so a repeat may run from the literal lengths into the
    // distance lengths.
    std::uint8_t lengths[286 + 30] = {};
    for (std::uint32_t at = 0; at < hlit + hdist;) {
        const int symbol = lengthCode.Decode(in);
        if (symbol < 0) return false;
        if (symbol < 16) {
            lengths[at++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        std::uint32_t repeat = 0;
        std::uint8_t value = 0;
        // 16 repeats the previous length 3–6 times, 17 writes 3–10 zeros and 18 writes 11–138
        // zeros; `value` stays 0 for the last two.
        if (symbol == 16) {
            if (at == 0 || !in.Bits(2, repeat)) return false;
            value = lengths[at - 1];
            repeat += 3;
        } else if (symbol == 17) {
            if (!in.Bits(3, repeat)) return false;
            repeat += 3;
        } else {
            if (!in.Bits(7, repeat)) return false;
            repeat += 11;
        }
        // A repeat may not run past the declared number of lengths.
        if (at + repeat > hlit + hdist) return false;
        while (repeat-- > 0) lengths[at++] = value;
    }
    if (lengths[256] == 0) return false;  // no end of block
    return literals.Build(lengths, static_cast<int>(hlit)) && distances.Build(lengths + hlit, static_cast<int>(hdist));
}

// A zlib stream (RFC 1950 around RFC 1951) of at most `limit` bytes.
bool Inflate(std::span<const std::uint8_t> zlib, std::vector<std::uint8_t>& out, std::size_t limit)
{
    // Checks the two-byte zlib header: method 8 (deflate), no preset dictionary, and the header as
    // a big-endian number divisible by 31. Six bytes is that header plus the four-byte checksum
    // that ends a stream.
    if (zlib.size() < 6 || (zlib[0] & 0x0F) != 8 || (zlib[1] & 0x20) != 0 || ((zlib[0] << 8) | zlib[1]) % 31 != 0)
        return false;
    BitReader in(zlib.subspan(2));
    for (;;) {
        std::uint32_t last = 0, type = 0;
        if (!in.Bits(1, last) || !in.Bits(2, type)) return false;
        // Stored block: the rest of the current byte is dropped, then come a 16-bit length, its
        // ones' complement, and that many raw bytes.
        if (type == 0) {
            in.SkipToByte();
            std::uint32_t length = 0, complement = 0;
            if (!in.Bits(16, length) || !in.Bits(16, complement) || (length ^ 0xFFFF) != complement) return false;
            if (out.size() + length > limit || !in.Bytes(length, out)) return false;
        } else if (type == 1) {
            // The fixed codes are built once, on first use, and shared by every later fixed block.
            static const auto fixed = [] {
                std::pair<Huffman, Huffman> codes;
                std::uint8_t lengths[288];
                for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
                codes.first.Build(lengths, 288);
                std::uint8_t distances[30];
                for (auto& d : distances) d = 5;
                codes.second.Build(distances, 30);
                return codes;
            }();
            if (!InflateBlock(in, fixed.first, fixed.second, out, limit)) return false;
        } else if (type == 2) {
            Huffman literals, distances;
            if (!ReadDynamicCodes(in, literals, distances) || !InflateBlock(in, literals, distances, out, limit))
                return false;
        } else {
            return false;
        }
        // Blocks go on until one carries the last-block bit; nothing after that block is read.
        if (last) return true;
    }
}

// Of left a, up b and upper-left c, picks the one nearest a + b − c, with ties going to a, then b.
// For a=10, b=20, c=15: p=15 and the distances are 5, 5 and 0, so c.
int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes the filters of the rows, in place; each row's filter byte stays.
bool Unfilter(std::vector<std::uint8_t>& data, int width, int height)
{
    // Each row is its filter byte followed by width × 4 bytes, so rows are rowBytes + 1 apart; the
    // caller has checked that the buffer is exactly that times height.
    const std::size_t rowBytes = std::size_t(width) * kBytesPerPixel;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = &data[std::size_t(y) * (rowBytes + 1)];
        const std::uint8_t* up = y > 0 ? row - (rowBytes + 1) : nullptr;
        const std::uint8_t filter = row[0];
        std::uint8_t* p = row + 1;
        const std::uint8_t* u = up != nullptr ? up + 1 : nullptr;
        // Goes left to right, so `a` is already rebuilt, and the row above was rebuilt in the
        // previous pass. Neighbours outside the image count as 0, so filter 2 leaves the first row
        // unchanged.
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const int a = i >= kBytesPerPixel ? p[i - kBytesPerPixel] : 0;
            const int b = u != nullptr ? u[i] : 0;
            const int c = u != nullptr && i >= kBytesPerPixel ? u[i - kBytesPerPixel] : 0;
            switch (filter) {
            case 0: break;
            case 1: p[i] = static_cast<std::uint8_t>(p[i] + a); break;
            case 2: p[i] = static_cast<std::uint8_t>(p[i] + b); break;
            // The sum is taken in int before halving, so 200 and 100 give 150 rather than
            // wrapping.
            case 3: p[i] = static_cast<std::uint8_t>(p[i] + (a + b) / 2); break;
            case 4: p[i] = static_cast<std::uint8_t>(p[i] + Paeth(a, b, c)); break;
            // A filter type above 4 makes the whole image invalid.
            default: return false;
            }
        }
    }
    return true;
}

}  // namespace

bool IsPng(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < sizeof kSignature) return false;
    for (std::size_t i = 0; i < sizeof kSignature; ++i)
        if (bytes[i] != kSignature[i]) return false;
    return true;
}

bool DecodePng(std::span<const std::uint8_t> bytes, platform::IconImage& image)
{
    if (!IsPng(bytes)) return false;
    int width = 0, height = 0;
    std::vector<std::uint8_t> compressed;
    bool header = false;
    // Each chunk is a four-byte length, a four-byte type, the data and a four-byte CRC, so the
    // next chunk starts 12 + length further on. Running out of bytes before IEND fails.
    for (std::size_t at = sizeof kSignature;;) {
        if (bytes.size() - at < 12) return false;
        const std::uint32_t length = ReadBig32(bytes, at);
        // Compares against what remains rather than adding to `at`, so a length near 4 GB cannot
        // wrap the sum.
        if (length > bytes.size() - at - 12) return false;
        const auto type = bytes.subspan(at + 4, 4);
        const auto data = bytes.subspan(at + 8, length);
        // Compares the four type bytes with the first four letters of `name`; chunks of any other
        // type fall through and are skipped.
        const auto is = [&](const char* name) { return std::equal(type.begin(), type.end(), name); };
        if (is("IHDR")) {
            // 8 bits per sample, RGBA, deflate, standard filters, no interlace.
            if (length != 13 || data[8] != 8 || data[9] != 6 || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return false;
            const std::uint32_t w = ReadBig32(data, 0), h = ReadBig32(data, 4);
            if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            header = true;
        } else if (is("IDAT")) {
            if (!header) return false;
            // Image data may be split over several chunks; joined in order, they form one zlib
            // stream.
            compressed.insert(compressed.end(), data.begin(), data.end());
        } else if (is("IEND")) {
            break;
        }
        at += 12 + length;
    }
    if (!header) return false;
    // This is the exact size of the filtered rows: 16 × 16 gives 16 × (64 + 1) = 1040 bytes. It
    // bounds the inflate and must also be met exactly, so data that is too short fails as well.
    const std::size_t expected = std::size_t(height) * (std::size_t(width) * kBytesPerPixel + 1);
    std::vector<std::uint8_t> rows;
    rows.reserve(expected);
    if (!Inflate(compressed, rows, expected) || rows.size() != expected || !Unfilter(rows, width, height)) return false;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        // The + 1 steps past each row's filter byte.
        const std::uint8_t* p = &rows[std::size_t(y) * (std::size_t(width) * kBytesPerPixel + 1) + 1];
        // The R, G, B and A bytes become 0xAARRGGBB.
        for (int x = 0; x < width; ++x, p += kBytesPerPixel)
            image.pixels[std::size_t(y) * width + x] = (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) |
                                                       (std::uint32_t(p[1]) << 8) | p[2];
    }
    return true;
}

}  // namespace ui
