#include "platform/linux/GtkMonitorSpan.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;
using platform::linux_gtk::ScreenSize;
using platform::linux_gtk::SpanOfMonitors;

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

}  // namespace
