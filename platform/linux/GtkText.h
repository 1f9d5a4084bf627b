// Texts on their way to GTK, which takes UTF-8 only.
#pragma once

#include <string>

namespace platform::linux_gtk {

// The text as UTF-8 for display. Valid UTF-8 passes unchanged. Anything
// else is taken as the launcher's 8-bit Windows code page (1254, the one its
// title label is made for); should even that fail, bad bytes show as
// replacement characters rather than making GTK drop the text.
std::string DisplayText(const std::string& text);

}  // namespace platform::linux_gtk
