/*
 * Packs integers little-endian into a growing byte vector and writes finished buffers to disk.
 */
#include "tools/artwork/ByteWriter.h"

#include <fstream>
#include <stdexcept>

namespace artwork {

void ByteWriter::U16(uint16_t v)
{
    // Low byte first, so 0x1234 becomes 34 12.
    bytes_.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::U32(uint32_t v)
{
    // Shifts of 0, 8, 16 and 24 emit the four bytes, lowest first.
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>((v >> shift) & 0xFF));
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create " + path);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Checking the flushed stream catches a failed write, which the stream's destructor would
    // otherwise pass over silently.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace artwork
