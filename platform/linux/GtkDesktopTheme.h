// The desktop's GTK theme, loaded once something needs it.
//
// GTK parses its theme when it makes its settings, just before the first
// window: the desktop's theme is tens of thousands of lines of CSS, about
// 20 ms here, a third of what a bare window takes to reach the screen. The
// launcher's window is painted entirely from its own pictures and needs none
// of it; GTK's own windows do (message boxes, and the news page's menus,
// pickers and tooltips). So GTK starts with an empty built-in theme, and the
// desktop's theme follows before the first of those shows.
#pragma once

namespace platform::linux_gtk {

// Around gtk_init: StartWithEmptyTheme before it, SettleStartTheme after it
// (whether or not it succeeded). The environment is the program's own again
// afterwards: children (the engine's processes, the game, the browser) see
// the GTK_THEME the launcher was started with, if any.
void StartWithEmptyTheme();
void SettleStartTheme();

// Loads the desktop's theme (the GTK_THEME the program was started with, or
// the desktop's setting) unless it is in effect already. Cheap after the
// first call.
void LoadDesktopTheme();

}  // namespace platform::linux_gtk
