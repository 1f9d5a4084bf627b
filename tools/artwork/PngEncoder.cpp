/*
 * Writes a PNG in three steps. FilterRows first filters each RGBA row with an adaptively chosen
 * filter. zlib then compresses all the rows at level 9. Finally the result is wrapped in the
 * signature plus IHDR, a single IDAT and IEND chunks, each with its CRC.
 */
#include "tools/artwork/PngEncoder.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace artwork {

namespace {

constexpr int kChannels = 4;

void PutU32BigEndian(std::vector<uint8_t>& out, uint32_t v)
{
    // Most significant byte first, as PNG requires.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>((v >> shift) & 0xFF));
}

void PutChunk(std::vector<uint8_t>& out, const std::string& type, const std::vector<uint8_t>& data)
{
    PutU32BigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the chunk type and data but not the length.
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32BigEndian(out, static_cast<uint32_t>(crc));
}

uint8_t Paeth(int left, int up, int upLeft)
{
    // Picks the neighbour closest to left + up - upLeft, preferring left, then up, on ties. Left
    // 10, up 20, upLeft 15 give p 15, distances 5, 5, 0, so upLeft wins.
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - up);
    const int pc = std::abs(p - upLeft);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(left);
    if (pb <= pc) return static_cast<uint8_t>(up);
    return static_cast<uint8_t>(upLeft);
}

// Each row gets the filter whose output has the smallest sum of magnitudes,
// the usual rule of thumb for a good compression.
std::vector<uint8_t> FilterRows(const std::vector<uint8_t>& rgba, int width, int height)
{
    const size_t stride = static_cast<size_t>(width) * kChannels;
    std::vector<uint8_t> out;
    // The first row is predicted from a row of zeros.
    std::vector<uint8_t> none(stride, 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgba.data() + y * stride;
        const uint8_t* above = y > 0 ? row - stride : none.data();
        std::vector<uint8_t> best;
        long bestCost = -1;
        for (uint8_t type = 0; type <= 4; ++type) {
            std::vector<uint8_t> filtered{type};
            long cost = 0;
            for (size_t i = 0; i < stride; ++i) {
                // `left` and `upLeft` are the same channel one pixel (4 bytes) back, or 0 for the
                // first pixel of the row.
                const int left = i >= kChannels ? row[i - kChannels] : 0;
                const int upLeft = i >= kChannels ? above[i - kChannels] : 0;
                int predictor = 0;
                if (type == 1) predictor = left;
                if (type == 2) predictor = above[i];
                // The average rounds down.
                if (type == 3) predictor = (left + above[i]) / 2;
                if (type == 4) predictor = Paeth(left, above[i], upLeft);
                // The difference wraps modulo 256.
                const auto value = static_cast<uint8_t>(row[i] - predictor);
                filtered.push_back(value);
                // Each byte is costed as a signed value: 250 counts as 6.
                cost += value < 128 ? value : 256 - value;
            }
            // On equal cost the lower filter type is kept.
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                best = std::move(filtered);
            }
        }
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

}  // namespace

std::vector<uint8_t> EncodePng(const Canvas& picture)
{
    const int width = picture.Width();
    const int height = picture.Height();
    const std::vector<uint8_t> raw = FilterRows(picture.ToRgba8(), width, height);
    // compressBound gives the worst-case size; compress2 lowers packedSize to the bytes it
    // actually wrote.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
        throw std::runtime_error("zlib could not compress the preview");
    }
    packed.resize(packedSize);

    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutU32BigEndian(header, static_cast<uint32_t>(width));
    PutU32BigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, standard filters, no interlace
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace artwork
