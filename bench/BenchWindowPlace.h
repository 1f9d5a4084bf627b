// What the plain GTK programs of the start-up benchmarks share with the
// launcher's window: its size, and its place at the centre of the monitors'
// span. Header only: those programs link nothing of the launcher's.
#pragma once

#include <gtk/gtk.h>

#include <algorithm>

namespace bench {

constexpr int kWidth = 806;
constexpr int kHeight = 633;

// Moves the not yet shown `window` to the centre of all monitors together.
inline void CentreOnMonitors(GtkWidget* window)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkRectangle all{0, 0, 0, 0};
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkRectangle g;
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &g);
        if (i == 0)
            all = g;
        else
            gdk_rectangle_union(&all, &g, &all);
    }
    gtk_window_move(GTK_WINDOW(window), std::max((all.width - kWidth) / 2, 0),
                    std::max((all.height - kHeight) / 2, 0));
}

}  // namespace bench
