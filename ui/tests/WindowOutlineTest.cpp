/*
 * Checks the rectangles WindowOutline returns for an 806 by 633 window. A point is inside when any
 * rectangle contains it. Rows 0 to 4 lose pixels at both top corners, every row from 5 down is
 * whole, and the right cut on each of those top rows is one pixel narrower than the left.
 */
#include "ui/WindowOutline.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

bool Inside(const std::vector<platform::Rect>& outline, int x, int y)
{
    for (const auto& r : outline)
        if (r.Contains(x, y)) return true;
    return false;
}

TEST(WindowOutline, CutsTheTopCornersAndKeepsEveryRowFromFiveDown)
{
    const auto outline = WindowOutline(806, 633);
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {0, 0, false},  {805, 0, false},  {403, 0, true},  {0, 5, true},    {805, 5, true},
        {0, 632, true}, {805, 632, true}, {806, 5, false}, {0, 633, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Inside(outline, c.x, c.y), c.inside) << c.x << "," << c.y;
    for (int y = 5; y < 633; ++y)
        for (int x : {0, 1, 402, 804, 805}) ASSERT_TRUE(Inside(outline, x, y)) << x << "," << y;
}

TEST(WindowOutline, TheRightArcSitsOnePixelFurtherRight)
{
    const auto outline = WindowOutline(806, 633);
    for (int y = 0; y < 5; ++y) {
        // Each count is the outside pixels walked inward from x 0 and from x 805; a left cut of 3
        // must pair with a right cut of 2.
        int leftCut = 0, rightCut = 0;
        while (!Inside(outline, leftCut, y)) ++leftCut;
        while (!Inside(outline, 805 - rightCut, y)) ++rightCut;
        EXPECT_EQ(rightCut + 1, leftCut) << "row " << y;
        EXPECT_GT(leftCut, 0) << "row " << y << " is cut at the left";
    }
}

}  // namespace
}  // namespace ui
