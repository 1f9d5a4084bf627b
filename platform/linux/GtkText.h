// Texts on their way to GTK, which takes UTF-8 only.
#pragma once

#include <string>

namespace platform::linux_gtk {

// The text as UTF-8 for display, decoded as the window's label decodes it
// (platform/common/LauncherText.h): well-formed UTF-8 sequences stay, every
// other byte is read in code page 1254, one by one, so that a title mixing
// the two shows the same in the title bar as in the window. A byte that page
// leaves unused shows as the replacement character rather than making GTK
// drop the text.
std::string DisplayText(const std::string& text);

}  // namespace platform::linux_gtk
