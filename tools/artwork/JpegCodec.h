#pragma once

#include <cstdint>
#include <vector>

#include "tools/artwork/Canvas.h"

namespace artwork {

// Baseline JPEG with libjpeg: three 8-bit components, every component at
// full resolution (1 × 1 sampling, no chroma subsampling), Huffman tables
// fitted to the picture, the accurate integer DCT. Throws
// std::runtime_error when libjpeg reports an error.
std::vector<uint8_t> EncodeJpeg(const Canvas& picture, int quality);
// Decodes with the same accurate integer DCT that the launcher's decoder
// uses, so the pixels match what the window will show.
Canvas DecodeJpeg(const std::vector<uint8_t>& bytes);

}  // namespace artwork
