/*
 * Checks two helpers that work on monitor rectangles without a display. SpanOfMonitors gives the
 * size of the rectangle around all monitors. WorkAreaForNewWindow picks the work area a new window
 * is centred on, from the monitor list, whether the pointer position is known, and that position.
 */
#include "platform/linux/GtkMonitorSpan.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;
using platform::linux_gtk::MonitorArea;
using platform::linux_gtk::ScreenSize;
using platform::linux_gtk::SpanOfMonitors;
using platform::linux_gtk::WorkAreaForNewWindow;

// Rects are left, top, right, bottom. The expected span is the rightmost right minus the leftmost
// left, and likewise downwards, so gaps count and a negative origin widens it: -1280 to 1920 gives
// 3200, and a lone monitor from 100 to 900 gives 800.
struct SpanCase {
    const char* name;
    std::vector<Rect> monitors;
    ScreenSize span;
};

class MonitorSpan : public ::testing::TestWithParam<SpanCase> {};

TEST_P(MonitorSpan, IsTheSizeOfTheRectangleAroundAllMonitors)
{
    const ScreenSize span = SpanOfMonitors(GetParam().monitors);
    EXPECT_EQ(span.width, GetParam().span.width);
    EXPECT_EQ(span.height, GetParam().span.height);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MonitorSpan,
    ::testing::Values(SpanCase{"one", {{0, 0, 1920, 1080}}, {1920, 1080}},
                      SpanCase{"side_by_side", {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}, {3840, 1080}},
                      SpanCase{"different_heights", {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}}, {3200, 1080}},
                      SpanCase{"stacked", {{0, 0, 1280, 1024}, {0, 1024, 1920, 2104}}, {1920, 2104}},
                      // The origin is not added: a monitor left of the primary one widens
                      // the span by its own width only.
                      SpanCase{"left_of_the_origin", {{-1280, 0, 0, 1024}, {0, 0, 1920, 1080}}, {3200, 1080}},
                      SpanCase{"away_from_the_corner", {{100, 50, 900, 650}}, {800, 600}},
                      SpanCase{"with_a_gap", {{0, 0, 800, 600}, {1000, 0, 1800, 600}}, {1800, 600}},
                      SpanCase{"mirrored", {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}, {1920, 1080}},
                      SpanCase{"empty_monitor_ignored", {{0, 0, 0, 0}, {0, 0, 1024, 768}}, {1024, 768}},
                      SpanCase{"none", {}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct WorkAreaCase {
    const char* name;
    std::vector<MonitorArea> monitors;
    bool pointerKnown;
    int x, y;
    Rect workArea;
};

class NewWindowArea : public ::testing::TestWithParam<WorkAreaCase> {};

TEST_P(NewWindowArea, IsTheWorkAreaOfTheMonitorUnderThePointerElseThePrimaryOne)
{
    const WorkAreaCase& c = GetParam();
    EXPECT_EQ(WorkAreaForNewWindow(c.monitors, c.pointerKnown, c.x, c.y), c.workArea);
}

// Each MonitorArea is bounds, work area and whether it is primary. kMain's work area loses a
// 32-row strip at the top, kAbove's a 40-row strip at its bottom.
const MonitorArea kMain{{0, 0, 1920, 1080}, {0, 32, 1920, 1080}, true};
const MonitorArea kLeft{{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}, false};
const MonitorArea kAbove{{0, -1024, 1280, 0}, {0, -1024, 1280, -40}, false};

// A known pointer inside a monitor's bounds picks that monitor: (-1,1023) is in kLeft and (5,-1)
// in kAbove. Otherwise the primary monitor is chosen wherever it is listed, or the first monitor
// when none is primary. An empty work area falls back to the bounds, a zero-size monitor is
// skipped even when primary, and no monitors give an empty Rect.
INSTANTIATE_TEST_SUITE_P(
    Layouts, NewWindowArea,
    ::testing::Values(
        WorkAreaCase{"pointer_on_the_main_one", {kLeft, kMain}, true, 10, 10, kMain.workArea},
        WorkAreaCase{"pointer_on_the_left_one", {kMain, kLeft}, true, -1, 1023, kLeft.workArea},
        WorkAreaCase{"pointer_on_the_one_above", {kMain, kAbove}, true, 5, -1, kAbove.workArea},
        // The primary one, wherever it is listed.
        WorkAreaCase{"pointer_unknown", {kLeft, kMain}, false, -100, 100, kMain.workArea},
        WorkAreaCase{"pointer_off_every_monitor", {kLeft, kMain}, true, 5000, 0, kMain.workArea},
        WorkAreaCase{
            "no_primary_takes_the_first", {{kLeft.bounds, kLeft.workArea, false}}, false, 0, 0, kLeft.workArea},
        WorkAreaCase{"no_work_area_published", {{kMain.bounds, {}, true}}, true, 10, 10, kMain.bounds},
        WorkAreaCase{"empty_monitor_left_out", {{{}, {}, true}, kLeft}, false, 0, 0, kLeft.workArea},
        WorkAreaCase{"none", {}, true, 0, 0, Rect{}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
