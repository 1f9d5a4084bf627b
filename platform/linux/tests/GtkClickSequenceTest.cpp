/*
 * Checks GtkClickSequence, which answers for each button press whether it is the second press of a
 * double click. Each call gives the button, the server's millisecond time, the position, and the
 * time and distance limits. State carries from one press to the next, so each case feeds its
 * presses in order to a fresh object and compares the list of answers. Reset drops that state.
 */
#include "platform/linux/GtkClickSequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::linux_gtk::GtkClickSequence;

// The limit is inclusive: presses at 1000 and 1400 pair, but presses at 1000 and 1401 do not.
constexpr std::uint32_t kInterval = 400;
// Checked per axis: (10,10) to (15,5) moves 5 on each axis and still pairs, though the
// straight-line distance is about 7; a move of 6 on either axis does not pair.
constexpr int kDistance = 5;

struct Press {
    unsigned button;
    std::uint32_t time;
    int x, y;
};

struct SequenceCase {
    const char* name;
    std::vector<Press> presses;
    std::vector<bool> doubles;  // what each press is reported as
};

class ClickSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(ClickSequence, FlagsTheSecondPressOfEachPair)
{
    GtkClickSequence clicks;
    const SequenceCase& c = GetParam();
    std::vector<bool> reported;
    // Times are 32-bit: 0xFFFFFF00 to 0x00000010 is 0x110 = 272 ms forward across the wrap and
    // pairs, while a press stamped earlier than the one before does not.
    for (const Press& p : c.presses) reported.push_back(clicks.Press(p.button, p.time, p.x, p.y, kInterval, kDistance));
    EXPECT_EQ(reported, c.doubles);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, ClickSequence,
    ::testing::Values(
        SequenceCase{"single", {{1, 1000, 10, 10}}, {false}},
        SequenceCase{"quick_pair", {{1, 1000, 10, 10}, {1, 1200, 10, 10}}, {false, true}},
        SequenceCase{"pair_at_the_time_limit", {{1, 1000, 10, 10}, {1, 1400, 10, 10}}, {false, true}},
        SequenceCase{"too_slow", {{1, 1000, 10, 10}, {1, 1401, 10, 10}}, {false, false}},
        SequenceCase{
            "slow_then_quick", {{1, 1000, 10, 10}, {1, 1500, 10, 10}, {1, 1600, 10, 10}}, {false, false, true}},
        // A third quick press starts a new click; the fourth pairs with it.
        SequenceCase{"four_quick_presses",
                     {{1, 1000, 10, 10}, {1, 1100, 10, 10}, {1, 1200, 10, 10}, {1, 1300, 10, 10}},
                     {false, true, false, true}},
        SequenceCase{"other_button", {{1, 1000, 10, 10}, {3, 1100, 10, 10}}, {false, false}},
        SequenceCase{
            "other_button_between", {{1, 1000, 10, 10}, {3, 1050, 10, 10}, {1, 1100, 10, 10}}, {false, false, false}},
        SequenceCase{"right_button_pair", {{3, 1000, 10, 10}, {3, 1100, 10, 10}}, {false, true}},
        SequenceCase{"moved_within_distance", {{1, 1000, 10, 10}, {1, 1100, 15, 5}}, {false, true}},
        SequenceCase{"moved_too_far_across", {{1, 1000, 10, 10}, {1, 1100, 16, 10}}, {false, false}},
        SequenceCase{"moved_too_far_down", {{1, 1000, 10, 10}, {1, 1100, 10, 16}}, {false, false}},
        // The server's millisecond clock wraps after 49 days.
        SequenceCase{"across_the_clock_wrap", {{1, 0xFFFFFF00u, 10, 10}, {1, 0x00000010u, 10, 10}}, {false, true}},
        // An event stamped before the last one is not a quick second press.
        SequenceCase{"clock_going_back", {{1, 1000, 10, 10}, {1, 900, 10, 10}}, {false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// After Reset the press at 1100, only 100 ms after the last one, is single and starts a new pair,
// so the press at 1200 is reported as double.
TEST(ClickSequenceReset, MakesTheNextPressASingleClick)
{
    GtkClickSequence clicks;
    EXPECT_FALSE(clicks.Press(1, 1000, 0, 0, kInterval, kDistance));
    clicks.Reset();
    EXPECT_FALSE(clicks.Press(1, 1100, 0, 0, kInterval, kDistance));
    EXPECT_TRUE(clicks.Press(1, 1200, 0, 0, kInterval, kDistance));
}

}  // namespace
