#pragma once

#include <cstdint>
#include <vector>

#include "tools/artwork/Canvas.h"

namespace artwork {

// A PNG file of the picture (8-bit RGBA), with no time stamps or other
// chunks that would make two runs differ.
std::vector<uint8_t> EncodePng(const Canvas& picture);

}  // namespace artwork
