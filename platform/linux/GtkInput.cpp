/*
 * Maps GDK's mouse buttons, modifier masks and key values onto the form library's MouseButton
 * values, ss* shift bits and single characters. The functions keep no state between calls.
 */
#include "platform/linux/GtkInput.h"

#include <gdk/gdk.h>

namespace platform::linux_gtk {

std::optional<MouseButton> MouseButtonFromGdk(unsigned gdkButton)
{
    switch (gdkButton) {
    case GDK_BUTTON_PRIMARY: return MouseButton::Left;
    case GDK_BUTTON_MIDDLE: return MouseButton::Middle;
    case GDK_BUTTON_SECONDARY: return MouseButton::Right;
    default: return std::nullopt;
    }
}

std::uint32_t ShiftBitOf(MouseButton button)
{
    switch (button) {
    case MouseButton::Left: return ssLeft;
    case MouseButton::Right: return ssRight;
    case MouseButton::Middle: return ssMiddle;
    }
    // Not reached for the three listed buttons; it gives every path a return value.
    return 0;
}

std::uint32_t ShiftFromGdkState(unsigned gdkState)
{
    std::uint32_t shift = 0;
    if (gdkState & GDK_SHIFT_MASK) shift |= ssShift;
    if (gdkState & GDK_MOD1_MASK) shift |= ssAlt;
    if (gdkState & GDK_CONTROL_MASK) shift |= ssCtrl;
    if (gdkState & GDK_BUTTON1_MASK) shift |= ssLeft;
    if (gdkState & GDK_BUTTON2_MASK) shift |= ssMiddle;
    if (gdkState & GDK_BUTTON3_MASK) shift |= ssRight;
    return shift;
}

std::optional<char> KeyCharFromGdk(unsigned keyval, unsigned gdkState)
{
    // Alt combinations are commands for menus and the window manager; they
    // type nothing.
    if (gdkState & GDK_MOD1_MASK) return std::nullopt;

    switch (keyval) {
    case GDK_KEY_Escape: return char(27);
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: return char(13);
    case GDK_KEY_BackSpace: return char(8);
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return char(9);
    default: break;
    }

    const guint32 unicode = gdk_keyval_to_unicode(keyval);
    if (gdkState & GDK_CONTROL_MASK) {
        // Ctrl with a letter types the letter's control code (Ctrl+A is 1),
        // as the character keys of the launcher's home system do.
        if ((unicode >= 'a' && unicode <= 'z') || (unicode >= 'A' && unicode <= 'Z')) return char(unicode & 0x1F);
        return std::nullopt;
    }
    // Only printable ASCII passes: 0x7F (Delete) and anything beyond ASCII type nothing.
    if (unicode >= 0x20 && unicode < 0x7F) return char(unicode);
    return std::nullopt;
}

}  // namespace platform::linux_gtk
