// The main window's outline: rounded top corners, square bottom corners.
#pragma once

#include <vector>

#include "platform/WindowSystem.h"

namespace ui {

// The union of a rounded rectangle from (0, 0) to (width + 1, height) with a
// 15 × 15 corner ellipse and the rectangle from (0, 5) to (width, height),
// clipped to the window, as one rectangle per row in the rounded rows and one
// for the rest. The rounded rectangle reaches one pixel past the right edge,
// so the right-hand arc sits one pixel further right than the left-hand one.
std::vector<platform::Rect> WindowOutline(int width, int height);

}  // namespace ui
