/*
 * Checks three pure translations from GDK event values to the platform's input: a button number to
 * a MouseButton, a modifier state mask to the ss flag bits, and a key value with its state to the
 * character it types, if any. GDK is used here only for its constants, and each function is fed
 * raw numbers from a table of cases.
 */
#include "platform/linux/GtkInput.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace platform;
using namespace platform::linux_gtk;

TEST(MouseButtonFromGdk, MapsTheThreeButtonsAndNothingElse)
{
    EXPECT_EQ(MouseButtonFromGdk(1), MouseButton::Left);
    EXPECT_EQ(MouseButtonFromGdk(2), MouseButton::Middle);
    EXPECT_EQ(MouseButtonFromGdk(3), MouseButton::Right);
    // Only 1, 2 and 3 map; 0 and 4 to 9 give nullopt.
    for (unsigned other : {0u, 4u, 5u, 6u, 7u, 8u, 9u}) EXPECT_EQ(MouseButtonFromGdk(other), std::nullopt) << other;
}

struct StateCase {
    unsigned gdkState;
    std::uint32_t shift;
};

class ShiftFromGdkStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(ShiftFromGdkStateTest, Maps)
{
    // The mask is printed in hex on failure, so a combined case shows which bits came through.
    EXPECT_EQ(ShiftFromGdkState(GetParam().gdkState), GetParam().shift) << std::hex << GetParam().gdkState;
}

// Each GDK bit maps to its own flag, and combined bits give the OR of their flags. Caps Lock, Num
// Lock, Super and the fourth-button bit add nothing.
INSTANTIATE_TEST_SUITE_P(
    Modifiers, ShiftFromGdkStateTest,
    ::testing::Values(StateCase{0, 0}, StateCase{GDK_SHIFT_MASK, ssShift}, StateCase{GDK_CONTROL_MASK, ssCtrl},
                      StateCase{GDK_MOD1_MASK, ssAlt}, StateCase{GDK_BUTTON1_MASK, ssLeft},
                      StateCase{GDK_BUTTON2_MASK, ssMiddle}, StateCase{GDK_BUTTON3_MASK, ssRight},
                      StateCase{GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_BUTTON3_MASK, ssShift | ssCtrl | ssRight},
                      // Caps Lock, Num Lock (Mod2), the Super key and the wheel
                      // buttons are no shift state.
                      StateCase{GDK_LOCK_MASK | GDK_MOD2_MASK | GDK_MOD4_MASK | GDK_BUTTON4_MASK, 0}));

struct KeyCase {
    const char* name;
    unsigned keyval;
    unsigned state;
    // nullopt: the key types no character.
    std::optional<char> key;
};

class KeyCharFromGdkTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyCharFromGdkTest, Types)
{
    const KeyCase& c = GetParam();
    const std::optional<char> key = KeyCharFromGdk(c.keyval, c.state);
    // Presence is asserted first, so *key is only read when both sides hold a value. The
    // characters compare as ints so that control codes print as numbers.
    ASSERT_EQ(key.has_value(), c.key.has_value());
    if (key) {
        EXPECT_EQ(int(*key), int(*c.key));
    }
}

// Ctrl with a letter gives its control code, the letter minus 'a' plus 1 whatever its case ('c'
// gives 3, 'Z' gives 26). Ctrl with a digit, and Alt with anything including Escape, give nothing.
// Shift and Num Lock do not stop a character, and a keypad digit types like its main key. Function
// keys, arrows, Delete, lone modifiers and letters beyond ASCII type nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCharFromGdkTest,
    ::testing::Values(KeyCase{"escape", GDK_KEY_Escape, 0, char(27)},
                      KeyCase{"escape_with_shift", GDK_KEY_Escape, GDK_SHIFT_MASK, char(27)},
                      KeyCase{"escape_with_num_lock", GDK_KEY_Escape, GDK_MOD2_MASK, char(27)},
                      KeyCase{"return", GDK_KEY_Return, 0, char(13)},
                      KeyCase{"keypad_enter", GDK_KEY_KP_Enter, 0, char(13)},
                      KeyCase{"backspace", GDK_KEY_BackSpace, 0, char(8)}, KeyCase{"tab", GDK_KEY_Tab, 0, char(9)},
                      KeyCase{"letter", GDK_KEY_a, 0, 'a'}, KeyCase{"capital", GDK_KEY_A, GDK_SHIFT_MASK, 'A'},
                      KeyCase{"digit", GDK_KEY_7, 0, '7'}, KeyCase{"space", GDK_KEY_space, 0, ' '},
                      KeyCase{"tilde", GDK_KEY_asciitilde, GDK_SHIFT_MASK, '~'},
                      KeyCase{"keypad_digit", GDK_KEY_KP_5, GDK_MOD2_MASK, '5'},
                      KeyCase{"ctrl_letter", GDK_KEY_c, GDK_CONTROL_MASK, char(3)},
                      KeyCase{"ctrl_capital", GDK_KEY_Z, GDK_CONTROL_MASK | GDK_SHIFT_MASK, char(26)},
                      KeyCase{"ctrl_digit", GDK_KEY_1, GDK_CONTROL_MASK, std::nullopt},
                      KeyCase{"alt_letter", GDK_KEY_x, GDK_MOD1_MASK, std::nullopt},
                      KeyCase{"alt_escape", GDK_KEY_Escape, GDK_MOD1_MASK, std::nullopt},
                      KeyCase{"function_key", GDK_KEY_F4, 0, std::nullopt},
                      KeyCase{"shift_alone", GDK_KEY_Shift_L, GDK_SHIFT_MASK, std::nullopt},
                      KeyCase{"arrow", GDK_KEY_Left, 0, std::nullopt},
                      KeyCase{"letter_beyond_ascii", GDK_KEY_udiaeresis, 0, std::nullopt},
                      KeyCase{"delete", GDK_KEY_Delete, 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
