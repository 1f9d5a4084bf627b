/*
 * Decodes launcher text into code points, then re-encodes them as UTF-8, the only encoding GTK
 * accepts.
 */
#include "platform/linux/GtkText.h"

#include "platform/common/LauncherText.h"
#include "platform/common/Utf8.h"

namespace platform::linux_gtk {

std::string DisplayText(const std::string& text) { return utf8::Encode(text::DecodeLauncherText(text)); }

}  // namespace platform::linux_gtk
