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

// Where the start stands: the variable named the empty theme, GTK's
// settings were made with it, the desktop's theme took over.
enum class Stage { Before, Starting, EmptyTheme, DesktopTheme };

struct StartTheme {
    Stage stage = Stage::Before;
    std::optional<std::string> programTheme;  // GTK_THEME as the program got it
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
    if (state.stage != Stage::Before) return;
    tolv_start_theme_register_resource();
    if (const char* theme = std::getenv(kThemeVariable)) state.programTheme = theme;
    // Before GTK starts, while the program has one thread.
    g_setenv(kThemeVariable, kEmptyTheme, TRUE);
    state.stage = Stage::Starting;
}

void SettleStartTheme()
{
    StartTheme& state = State();
    if (state.stage != Stage::Starting) return;
    // The settings (and with them the theme) are made now, while the
    // variable still names the empty theme; GTK reads it only then.
    const bool madeEmpty = gdk_display_get_default() != nullptr && gtk_settings_get_default() != nullptr;
    state.stage = madeEmpty ? Stage::EmptyTheme : Stage::DesktopTheme;
    if (state.programTheme)
        g_setenv(kThemeVariable, state.programTheme->c_str(), TRUE);
    else
        g_unsetenv(kThemeVariable);
}

void LoadDesktopTheme()
{
    StartTheme& state = State();
    if (state.stage != Stage::EmptyTheme) return;
    state.stage = Stage::DesktopTheme;
    // GTK picks its theme anew whenever the theme's name is said to have
    // changed; with the variable back as it was, that is the desktop's.
    if (GtkSettings* settings = gtk_settings_get_default()) g_object_notify(G_OBJECT(settings), "gtk-theme-name");
}

}  // namespace platform::linux_gtk
