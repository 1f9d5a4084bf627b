// A window of the launcher's size hosting the browser view alone at the news
// panel's place, for trying pages by hand and for scripted checks of the view
// before a whole launcher is at hand.
//
//   tolv_news_view_host ADDRESS
//
// The first navigation passes; every later one is cancelled, and a web
// address is handed to the desktop's default browser. Each decision is
// printed on standard output.
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <strings.h>

#include "platform/linux/WebKitBrowserView.h"

namespace {

bool HasWebScheme(const std::string& url)
{
    auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    return strcasecmp(scheme.c_str(), "http") == 0 || strcasecmp(scheme.c_str(), "https") == 0;
}

class HostEvents : public platform::BrowserEvents {
public:
    bool BrowserBeforeNavigate(const std::string& url, bool) override
    {
        if (first_) {
            first_ = false;
            std::printf("pass %s\n", url.c_str());
            std::fflush(stdout);
            return false;
        }
        if (!HasWebScheme(url)) {
            std::printf("drop %s\n", url.c_str());
            std::fflush(stdout);
            return true;
        }
        std::printf("hand-off %s\n", url.c_str());
        std::fflush(stdout);
        g_app_info_launch_default_for_uri(url.c_str(), nullptr, nullptr);
        return true;
    }

private:
    bool first_ = true;
    void BrowserUserInput() override {}
};

}  // namespace

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ADDRESS\n", argv[0]);
        return 2;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "news view host");
    gtk_window_set_default_size(GTK_WINDOW(window), 806, 633);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), fixed);

    HostEvents events;
    auto view = platform::linux_gtk::CreateWebKitView(GTK_FIXED(fixed), {3, 30, 803, 510}, events, false);
    view->Navigate(argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    view.reset();
    return 0;
}
