#include "platform/linux/GtkDesktopTheme.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <optional>
#include <string>

// Made at build time by glib-compile-resources from theme/.
extern "C" void tolv_start_theme_register_resource(void);

namespace platform::linux_gtk {

namespace {

// GTK takes a theme from its built-in resources under this name before it
// looks on disk (theme/theme.gresource.xml).
constexpr char kEmptyTheme[] = "tolvendrik-start";
constexpr char kThemeVariable[] = "GTK_THEME";

struct StartTheme {
    bool pending = false;  // set for the environment, not yet settled
    bool empty = false;    // GTK's settings run on the empty theme
    std::optional<std::string> programTheme;
};

StartTheme& State()
{
    static StartTheme state;
    return state;
}

}  // namespace

void StartWithEmptyTheme()
{
    StartTheme& state = State();
    if (state.pending || state.empty) return;
    static const bool registered = (tolv_start_theme_register_resource(), true);
    (void)registered;
    if (const char* theme = std::getenv(kThemeVariable)) state.programTheme = theme;
    // Before GTK starts, while the program has one thread.
    g_setenv(kThemeVariable, kEmptyTheme, TRUE);
    state.pending = true;
}

void SettleStartTheme()
{
    StartTheme& state = State();
    if (!state.pending) return;
    state.pending = false;
    // The settings (and with them the theme) are made now, while the
    // variable still names the empty theme; GTK reads it only then.
    if (gdk_display_get_default() != nullptr && gtk_settings_get_default() != nullptr) state.empty = true;
    if (state.programTheme)
        g_setenv(kThemeVariable, state.programTheme->c_str(), TRUE);
    else
        g_unsetenv(kThemeVariable);
}

void LoadDesktopTheme()
{
    StartTheme& state = State();
    if (!state.empty) return;
    state.empty = false;
    // GTK picks its theme anew whenever the theme's name is said to have
    // changed; with the variable back as it was, that is the desktop's.
    if (GtkSettings* settings = gtk_settings_get_default()) g_object_notify(G_OBJECT(settings), "gtk-theme-name");
}

}  // namespace platform::linux_gtk
