// The program icon for the window system: the 32-bit images of the built-in
// icon file, largest first.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/WindowSystem.h"

namespace ui {

// The window's icons stop at 64 pixels: the window system gets them before
// the window maps (on X all of them at once, as a window property), and the
// 128- and 256-pixel images would add about 4 ms of inflating and 320 KB to
// send. Docks and app grids take the large sizes from the desktop entry's
// icons, which the window's application id leads them to.
inline constexpr int kWindowIconLargestSide = 64;

// The 32-bit (alpha) images of a Windows icon file up to `largestSide`
// pixels a side, those stored as bitmaps and those stored as PNG (8-bit
// RGBA), largest first; other depths and anything malformed are passed over.
std::vector<platform::IconImage> DecodeIconImages(std::span<const std::uint8_t> ico,
                                                  int largestSide = kWindowIconLargestSide);

}  // namespace ui
