// The program icon for the window system: the 32-bit images of the built-in
// icon file, largest first.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/WindowSystem.h"

namespace ui {

// The 32-bit (alpha) images of a Windows icon file, those stored as bitmaps
// and those stored as PNG (8-bit RGBA); other depths and anything malformed
// are passed over.
std::vector<platform::IconImage> DecodeIconImages(std::span<const std::uint8_t> ico);

}  // namespace ui
