// Translation of GDK's input events into the form library's terms: mouse
// buttons, shift-state bits and typed characters.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/WindowSystem.h"

namespace platform::linux_gtk {

// GDK's button numbers 1, 2 and 3; nothing for the wheel and extra buttons.
std::optional<MouseButton> MouseButtonFromGdk(unsigned gdkButton);

// The ss* bit a held button sets.
std::uint32_t ShiftBitOf(MouseButton button);

// Shift-state bits from a GDK modifier mask (keys and held buttons).
std::uint32_t ShiftFromGdkState(unsigned gdkState);

// The character a key press types, as the launcher receives characters: Esc
// is 27, Enter 13, Backspace 8, Tab 9, Ctrl with a letter its control code,
// printable ASCII itself. Nothing for keys that type no single-byte
// character (function keys, Alt combinations, letters beyond ASCII).
std::optional<char> KeyCharFromGdk(unsigned keyval, unsigned gdkState);

}  // namespace platform::linux_gtk
