#include "ui/WindowOutline.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr double kCornerDiameter = 15.0;
constexpr int kSquareFromRow = 5;
}  // namespace

std::vector<platform::Rect> WindowOutline(int width, int height)
{
    std::vector<platform::Rect> rows;
    if (width <= 0 || height <= 0) return rows;
    const double radius = kCornerDiameter / 2;
    const int roundedRight = width + 1;  // the rounded rectangle's right edge, exclusive
    for (int y = 0; y < std::min(kSquareFromRow, height); ++y) {
        // A pixel belongs to the outline when its centre lies inside the arc.
        const double dy = (y + 0.5) - radius;
        const double dx = std::sqrt(std::max(0.0, radius * radius - dy * dy));
        const int left = static_cast<int>(std::ceil(radius - 0.5 - dx));
        const int right = std::min(width, static_cast<int>(std::floor(roundedRight - radius - 0.5 + dx)) + 1);
        if (right > left) rows.push_back({std::max(0, left), y, right, y + 1});
    }
    if (height > kSquareFromRow) rows.push_back({0, kSquareFromRow, width, height});
    return rows;
}

}  // namespace ui
