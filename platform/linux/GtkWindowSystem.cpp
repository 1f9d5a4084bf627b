#include "platform/linux/GtkWindowSystem.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <unistd.h>

#include "platform/linux/GtkDesktopTheme.h"
#include "platform/linux/GtkMonitorSpan.h"
#include "platform/linux/GtkNativeWindow.h"
#include "platform/linux/GtkText.h"

namespace platform {

std::unique_ptr<WindowSystem> CreateSystemWindowSystem() { return std::make_unique<linux_gtk::GtkWindowSystem>(); }

}  // namespace platform

namespace platform::linux_gtk {

namespace {

// Only X lets a program put its window where it wants: on Wayland the
// compositor places every window. The outline (its input shape), the
// transparent corners and the window manager's move work on both, so take X
// (XWayland there) whenever it is to be had, for the placement, and Wayland
// or anything else when it is not or when GDK_BACKEND asks for it.
void PreferX11Backend() { gdk_set_allowed_backends("x11,*"); }

// GTK names the program after g_get_prgname(): on Wayland that is the app id
// of its windows, on X11 the name part of WM_CLASS (the class part is
// gdk_get_program_class, set after GTK's start-up). Desktops match either
// against the desktop entry's file name to find the icon and to group the
// windows, so both are the application id when the program has one. Without an id the launcher names
// itself after its own file, as it reads no command line.
void NameProgram(const std::string& applicationId)
{
    if (!applicationId.empty()) {
        g_set_prgname(applicationId.c_str());
        return;
    }
    if (g_get_prgname() != nullptr) return;
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return;
    path[length] = '\0';
    gchar* name = g_path_get_basename(path);
    g_set_prgname(name);
    g_free(name);
}

// The layout is in screen pixels and its pictures are drawn unscaled. A
// high-density desktop would make GTK double every window; keep one window
// pixel per screen pixel.
void KeepOnePixelPerPixel()
{
    GdkDisplay* display = gdk_display_get_default();
    if (display != nullptr && GDK_IS_X11_DISPLAY(display)) gdk_x11_display_set_window_scale(display, 1);
}

// GLib takes the application's name once and warns at every later call; the
// title changes during start-up, so only the first one names it. Every title
// reaches the desktop as the main window's icon name.
void NameApplicationOnce(const std::string& title)
{
    static bool named = false;
    if (named) return;
    named = true;
    g_set_application_name(title.c_str());
}

// A display that reports no monitors (some bare X servers) still has its
// screen.
ScreenSize WholeXScreen(GdkDisplay* display)
{
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GdkScreen* screen = gdk_display_get_default_screen(display);
    return {gdk_screen_get_width(screen), gdk_screen_get_height(screen)};
    G_GNUC_END_IGNORE_DEPRECATIONS
}

GtkMessageType MessageTypeOf(unsigned flags)
{
    switch (flags & 0xF0) {
    case mbIconError: return GTK_MESSAGE_ERROR;
    case mbIconQuestion: return GTK_MESSAGE_QUESTION;
    case mbIconWarning: return GTK_MESSAGE_WARNING;
    case mbIconInformation: return GTK_MESSAGE_INFO;
    default: return GTK_MESSAGE_OTHER;
    }
}

}  // namespace

void GtkWindowSystem::InitializeImpl()
{
    PreferX11Backend();
    NameProgram(applicationId_);
    StartWithEmptyTheme();
    // No command line is read: GTK gets no arguments to parse.
    const bool opened = gtk_init_check(nullptr, nullptr);
    SettleStartTheme();
    if (!opened) throw std::runtime_error("Cannot open the display");
    // GTK's start-up sets the class to the name with a capital letter; the
    // windows made from now on take the id as it is.
    if (!applicationId_.empty()) gdk_set_program_class(applicationId_.c_str());
    KeepOnePixelPerPixel();
}

void GtkWindowSystem::SetApplicationTitleImpl(const std::string& title)
{
    title_ = title;
    NameApplicationOnce(DisplayText(title));
    for (GtkNativeWindow* window : windows_) window->SetApplicationTitle(title);
}

void GtkWindowSystem::MinimizeApplicationImpl()
{
    if (GtkNativeWindow* window = MainWindow()) window->Iconify();
}

void GtkWindowSystem::BringApplicationToFrontImpl()
{
    GtkNativeWindow* window = MainWindow();
    if (window == nullptr || !window->IsVisible()) return;
    window->Present();
}

std::unique_ptr<NativeWindow> GtkWindowSystem::CreateMainWindowImpl(int width, int height, SurfaceView surface,
                                                                    WindowEvents& events)
{
    return std::make_unique<GtkNativeWindow>(*this, width, height, surface, events);
}

void GtkWindowSystem::WindowCreated(GtkNativeWindow& window)
{
    windows_.push_back(&window);
    if (!title_.empty()) window.SetApplicationTitle(title_);
}

void GtkWindowSystem::WindowDestroyed(GtkNativeWindow& window)
{
    windows_.erase(std::remove(windows_.begin(), windows_.end(), &window), windows_.end());
}

GtkNativeWindow* GtkWindowSystem::MainWindow() const { return windows_.empty() ? nullptr : windows_.front(); }

void GtkWindowSystem::VirtualScreenSizeImpl(int& width, int& height)
{
    GdkDisplay* display = gdk_display_get_default();
    std::vector<Rect> monitors;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkRectangle g;
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &g);
        monitors.push_back({g.x, g.y, g.x + g.width, g.y + g.height});
    }
    ScreenSize span = SpanOfMonitors(monitors);
    if (span.width == 0 || span.height == 0) span = WholeXScreen(display);
    width = span.width;
    height = span.height;
}

Rect GtkWindowSystem::WorkAreaForNewWindowImpl()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    std::vector<MonitorArea> monitors;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle g, w;
        gdk_monitor_get_geometry(monitor, &g);
        gdk_monitor_get_workarea(monitor, &w);
        monitors.push_back(
            {{g.x, g.y, g.x + g.width, g.y + g.height}, {w.x, w.y, w.x + w.width, w.y + w.height}, monitor == primary});
    }
    bool pointerKnown = false;
    int x = 0, y = 0;
    if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
        if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
            gdk_device_get_position(pointer, nullptr, &x, &y);
            pointerKnown = true;
        }
    }
    const Rect area = linux_gtk::WorkAreaForNewWindow(monitors, pointerKnown, x, y);
    if (!area.Empty()) return area;
    const ScreenSize screen = WholeXScreen(display);
    return {0, 0, screen.width, screen.height};
}

int GtkWindowSystem::ShowMessageBoxImpl(const std::string& text, const std::string& caption, unsigned flags)
{
    LoadDesktopTheme();
    GtkNativeWindow* main = MainWindow();
    GtkWindow* parent = main != nullptr && main->IsVisible() ? GTK_WINDOW(main->Widget()) : nullptr;
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, MessageTypeOf(flags), GTK_BUTTONS_OK, "%s",
                                               DisplayText(text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), DisplayText(caption).c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    // Closing the box by any means (OK, Enter, Esc, the window manager) is
    // its one answer.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return idOk;
}

bool GtkWindowSystem::DispatchNextImpl()
{
    if (!g_main_context_pending(nullptr)) return false;
    g_main_context_iteration(nullptr, FALSE);
    return true;
}

// GLib waits for a source and dispatches it in one call.
void GtkWindowSystem::WaitForMessageImpl() { g_main_context_iteration(nullptr, TRUE); }

void GtkWindowSystem::WakeImpl() { g_main_context_wakeup(nullptr); }

namespace {

// The tick belongs to the source: GLib frees it only once a dispatch that
// is running has returned, so a tick may destroy its own timer.
class GlibTimer final : public Timer {
public:
    GlibTimer(unsigned milliseconds, std::function<void()> tick)
    {
        id_ = g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds, &GlibTimer::Tick,
                                 new std::function<void()>(std::move(tick)), &GlibTimer::Free);
    }
    ~GlibTimer() override { g_source_remove(id_); }
    GlibTimer(const GlibTimer&) = delete;
    GlibTimer& operator=(const GlibTimer&) = delete;

private:
    static gboolean Tick(gpointer data)
    {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_CONTINUE;
    }
    static void Free(gpointer data) { delete static_cast<std::function<void()>*>(data); }

    guint id_ = 0;
};

}  // namespace

std::unique_ptr<Timer> GtkWindowSystem::StartTimer(unsigned milliseconds, std::function<void()> tick)
{
    return std::make_unique<GlibTimer>(milliseconds, std::move(tick));
}

void GtkWindowSystem::StartWorker(std::function<void()> work) { std::thread(std::move(work)).detach(); }

namespace {

gboolean RunHandedOver(gpointer data)
{
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void FreeHandedOver(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void GtkWindowSystem::RunOnGuiThread(std::function<void()> action)
{
    // G_PRIORITY_DEFAULT, not idle: a window busy repainting must not hold
    // a worker's result back behind every redraw.
    g_idle_add_full(G_PRIORITY_DEFAULT, &RunHandedOver, new std::function<void()>(std::move(action)),
                    &FreeHandedOver);
}

}  // namespace platform::linux_gtk
