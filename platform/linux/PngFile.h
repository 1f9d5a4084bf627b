// A PNG file of an icon image, for the icon theme of the desktop. The icons
// are a few kilobytes, so the image data is stored without compression:
// every PNG reader takes it, and no compression library is needed for it.
#pragma once

#include <string>

#include "platform/WindowSystem.h"

namespace platform::linux_os {

// 8-bit RGBA, not interlaced; `image.pixels` are 0xAARRGGBB, rows top down.
std::string EncodePng(const IconImage& image);

}  // namespace platform::linux_os
