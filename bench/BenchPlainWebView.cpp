// The news panel as a plain program would make it: the same undecorated
// window of 806 x 633 as the bare GTK window, with a WebKit view at the
// panel's place, made with the engine's default settings before the window
// is shown, loading the page given. The start-up benchmark compares the
// launcher's panel against it.
//
//   bench_plain_web_view URL
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "BenchWindowPlace.h"

using bench::kHeight;
using bench::kWidth;

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    gdk_set_allowed_backends("x11,*");
    if (!gtk_init_check(nullptr, nullptr)) return 1;

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_title(GTK_WINDOW(window), "plain web view");
    gtk_widget_set_size_request(window, kWidth, kHeight);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), fixed);
    GtkWidget* view = webkit_web_view_new();
    gtk_widget_set_size_request(view, 800, 480);
    gtk_fixed_put(GTK_FIXED(fixed), view, 3, 30);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    bench::CentreOnMonitors(window);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
