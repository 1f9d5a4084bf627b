// A bare GTK window, started the way the launcher starts its own: X11
// preferred, no command line handed to GTK, an undecorated window of
// 806 x 633 whose only content is a drawing area painting a pixel surface,
// centred on the monitors' span and shown. It does nothing else; the start-up
// benchmark (window_start.sh) compares the launcher against it.
#include <gtk/gtk.h>

#include <cstdint>
#include <vector>

#include "BenchWindowPlace.h"

namespace {

using bench::kHeight;
using bench::kWidth;

gboolean Draw(GtkWidget*, cairo_t* cr, gpointer surface)
{
    cairo_set_source_surface(cr, static_cast<cairo_surface_t*>(surface), 0, 0);
    cairo_paint(cr);
    return TRUE;
}

}  // namespace

int main()
{
    gdk_set_allowed_backends("x11,*");
    if (!gtk_init_check(nullptr, nullptr)) return 1;

    std::vector<std::uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[static_cast<size_t>(y) * kWidth + x] = 0xFF000000u | (x * 255 / kWidth) << 16 |
                                                          (y * 255 / kHeight) << 8;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                   CAIRO_FORMAT_RGB24, kWidth, kHeight, kWidth * 4);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_title(GTK_WINDOW(window), "bare GTK window");
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), fixed);
    GtkWidget* canvas = gtk_drawing_area_new();
    gtk_widget_set_size_request(canvas, kWidth, kHeight);
    gtk_fixed_put(GTK_FIXED(fixed), canvas, 0, 0);
    g_signal_connect(canvas, "draw", G_CALLBACK(Draw), surface);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    bench::CentreOnMonitors(window);
    gtk_widget_show_all(window);
    gtk_main();
    cairo_surface_destroy(surface);
    return 0;
}
