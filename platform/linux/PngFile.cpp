/*
 * Builds a PNG byte string from an icon image without any compression library. Pixels are laid out
 * as unfiltered RGBA rows and wrapped in a zlib stream of stored deflate blocks. The result is cut
 * into IHDR, IDAT and IEND chunks, each with its length and a CRC. Crc32, Adler32 and
 * PutBigEndian32 only serve PutChunk and StoredZlib, which EncodePng calls.
 */
#include "platform/linux/PngFile.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform::linux_os {

namespace {

// Runs over the bytes from `from` to the end of the string; the 256-entry table is built once, on
// the first call.
std::uint32_t Crc32(const std::string& bytes, std::size_t from)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i)
        crc = table[(crc ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(const std::string& bytes)
{
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : bytes) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void PutBigEndian32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The length counts only the data, while the CRC covers the type and the data, so `start` is taken
// after the length is written.
void PutChunk(std::string& out, const char* type, const std::string& data)
{
    PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out += type;
    out += data;
    PutBigEndian32(out, Crc32(out, start));
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each).
std::string StoredZlib(const std::string& raw)
{
    std::string out = "\x78\x01";
    std::size_t at = 0;
    // A do-while so that empty input still yields one final block of length zero; 70000 bytes give
    // a 65535-byte block, then a last block of 4465 bytes.
    do {
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + n == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8);
        // Each block header holds the length, low byte first, followed by its one's complement in
        // the same order.
        out += static_cast<char>(~n & 0xFF);
        out += static_cast<char>((~n >> 8) & 0xFF);
        out.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    PutBigEndian32(out, Adler32(raw));
    return out;
}

}  // namespace

std::string EncodePng(const IconImage& image)
{
    std::string raw;
    // One filter byte per row plus four bytes per pixel: a 16 by 16 icon gives 16 × 65 = 1040
    // bytes.
    raw.reserve(std::size_t(image.height) * (std::size_t(image.width) * 4 + 1));
    for (int y = 0; y < image.height; ++y) {
        raw += '\0';  // no filter
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.pixels[std::size_t(y) * image.width + x];
            raw += static_cast<char>((p >> 16) & 0xFF);
            raw += static_cast<char>((p >> 8) & 0xFF);
            raw += static_cast<char>(p & 0xFF);
            raw += static_cast<char>(p >> 24);
        }
    }
    std::string header;
    PutBigEndian32(header, static_cast<std::uint32_t>(image.width));
    PutBigEndian32(header, static_cast<std::uint32_t>(image.height));
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, adaptive filters, no interlace

    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", StoredZlib(raw));
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace platform::linux_os
