#include "platform/linux/GtkText.h"

#include <glib.h>

namespace platform::linux_gtk {

std::string DisplayText(const std::string& text)
{
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;

    gsize written = 0;
    gchar* converted = g_convert(text.data(), static_cast<gssize>(text.size()), "UTF-8", "WINDOWS-1254", nullptr,
                                 &written, nullptr);
    if (converted != nullptr) {
        std::string result(converted, written);
        g_free(converted);
        return result;
    }
    gchar* repaired = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(repaired);
    g_free(repaired);
    return result;
}

}  // namespace platform::linux_gtk
