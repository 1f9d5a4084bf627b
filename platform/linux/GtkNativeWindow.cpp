#include "platform/linux/GtkNativeWindow.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/common/CallbackGuard.h"
#include "platform/linux/GtkInput.h"
#include "platform/linux/GtkText.h"
#include "platform/linux/GtkWindowSystem.h"
#include "platform/linux/WebKitBrowserView.h"

namespace platform::linux_gtk {

namespace {

constexpr unsigned ButtonMaskOf(unsigned gdkButton)
{
    switch (gdkButton) {
    case 1: return GDK_BUTTON1_MASK;
    case 2: return GDK_BUTTON2_MASK;
    case 3: return GDK_BUTTON3_MASK;
    default: return 0;
    }
}

int PixelOf(double coordinate) { return static_cast<int>(std::floor(coordinate)); }

bool PlacesItsOwnWindows(GdkDisplay* display)
{
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display)) return false;
#endif
    (void)display;
    return true;
}

// Where a compositor puts the windows together (every Wayland session, an X
// session with a compositing manager), a window with an alpha channel shows
// what lies beneath wherever it paints nothing. An X11 bounding shape cuts
// the corners off without a compositor, but a compositor may draw the
// shaped-off pixels as black, and Wayland has no bounding shape at all: so
// the window takes an alpha channel where one is composited, and the corners
// are painted fully transparent. Without a compositor the window keeps the
// screen's own visual and the shape alone.
bool UseAlphaChannel(GtkWidget* window)
{
    GdkScreen* screen = gtk_widget_get_screen(window);
    GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
    if (visual == nullptr || !gdk_screen_is_composited(screen)) return false;
    gtk_widget_set_visual(window, visual);
    // GTK must not fill the window with the theme's opaque background
    // first, nor tell the compositor the whole window is opaque.
    gtk_widget_set_app_paintable(window, TRUE);
    return true;
}

void AddRegionToPath(cairo_t* cr, const cairo_region_t* region)
{
    const int count = cairo_region_num_rectangles(region);
    for (int i = 0; i < count; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
}

// The form's pixels as a cairo surface without copying them. The words are
// 0xAARRGGBB in native order, which is exactly cairo's RGB24 layout; RGB24
// ignores the alpha byte, so the form's pixels are opaque whatever it holds
// (the corners outside the outline are cleared separately).
cairo_surface_t* WrapSurface(const SurfaceView& surface)
{
    // cairo takes a writable pointer but only reads a surface it paints from.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(surface.pixels));
    const int stride = surface.width * 4;
    return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, surface.width, surface.height, stride);
}

GdkPixbuf* PixbufFromIcon(const IconImage& image)
{
    if (image.width <= 0 || image.height <= 0) return nullptr;
    if (image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) return nullptr;

    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height);
    if (pixbuf == nullptr) return nullptr;
    guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
    const int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < image.height; ++y) {
        guchar* out = rows + static_cast<size_t>(y) * rowstride;
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t argb = image.pixels[static_cast<size_t>(y) * image.width + x];
            *out++ = static_cast<guchar>(argb >> 16);
            *out++ = static_cast<guchar>(argb >> 8);
            *out++ = static_cast<guchar>(argb);
            *out++ = static_cast<guchar>(argb >> 24);
        }
    }
    return pixbuf;
}

// Paints the queued part of the window at once. gtk_widget_queue_draw_area
// alone waits for the next frame of the main loop; controls that draw a new
// look on the spot (a button going down under the mouse) need it on screen
// before their handler goes on, as on a system that draws straight into the
// window. Processing the toplevel's updates runs the draw handler now.
void PaintQueuedNow(GtkWidget* toplevel)
{
    GdkWindow* window = gtk_widget_get_window(toplevel);
    if (window == nullptr) return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(window, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_flush(gdk_window_get_display(window));
}

}  // namespace

GtkNativeWindow::GtkNativeWindow(GtkWindowSystem& owner, int width, int height, SurfaceView surface,
                                 WindowEvents& events)
    : owner_(owner), events_(events), surface_(surface), width_(std::max(width, 1)), height_(std::max(height, 1))
{
    if (surface_.pixels != nullptr && surface_.width > 0 && surface_.height > 0) image_ = WrapSurface(surface_);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    gtk_window_set_title(GTK_WINDOW(window_), "");
    translucent_ = UseAlphaChannel(window_);

    fixed_ = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window_), fixed_);

    canvas_ = gtk_drawing_area_new();
    gtk_widget_set_size_request(canvas_, width_, height_);
    gtk_widget_add_events(canvas_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                       GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    gtk_fixed_put(GTK_FIXED(fixed_), canvas_, 0, 0);

    g_signal_connect(canvas_, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(canvas_, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(canvas_, "button-release-event", G_CALLBACK(OnButtonRelease), this);
    g_signal_connect(canvas_, "motion-notify-event", G_CALLBACK(OnMotionNotify), this);
    g_signal_connect(canvas_, "enter-notify-event", G_CALLBACK(OnEnterNotify), this);
    g_signal_connect(canvas_, "leave-notify-event", G_CALLBACK(OnLeaveNotify), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDeleteEvent), this);
    g_signal_connect(window_, "realize", G_CALLBACK(OnRealize), this);
    g_signal_connect_after(window_, "map", G_CALLBACK(OnMap), this);

    gtk_widget_show_all(fixed_);
    owner_.WindowCreated(*this);
}

GtkNativeWindow::~GtkNativeWindow()
{
    owner_.WindowDestroyed(*this);
    owner_.Forget(this);
    g_signal_handlers_disconnect_by_data(canvas_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
    if (image_ != nullptr) cairo_surface_destroy(image_);
    if (shape_ != nullptr) cairo_region_destroy(shape_);
    if (outside_ != nullptr) cairo_region_destroy(outside_);
}

void GtkNativeWindow::SetCaption(const std::string& caption)
{
    gtk_window_set_title(GTK_WINDOW(window_), DisplayText(caption).c_str());
}

void GtkNativeWindow::SetShape(const std::vector<Rect>& region)
{
    cairo_region_t* shape = cairo_region_create();
    for (const Rect& rect : region) {
        if (rect.Empty()) continue;
        const cairo_rectangle_int_t r{rect.left, rect.top, rect.Width(), rect.Height()};
        cairo_region_union_rectangle(shape, &r);
    }
    if (shape_ != nullptr) cairo_region_destroy(shape_);
    shape_ = shape;
    const cairo_rectangle_int_t whole{0, 0, width_, height_};
    if (outside_ != nullptr) cairo_region_destroy(outside_);
    outside_ = cairo_region_create_rectangle(&whole);
    cairo_region_subtract(outside_, shape_);
    // The outline bounds both what is drawn and where the mouse reaches the
    // window: a click into a cut-off corner goes to what lies beneath.
    gtk_widget_shape_combine_region(window_, shape_);
    gtk_widget_input_shape_combine_region(window_, shape_);
    ApplyOpaqueRegion();
    gtk_widget_queue_draw(canvas_);
}

// Tells the compositor which pixels it need not blend: those inside the
// outline. Never more, or it would show the cleared corners as black.
void GtkNativeWindow::ApplyOpaqueRegion()
{
    GdkWindow* window = gtk_widget_get_window(window_);
    if (window == nullptr || !translucent_) return;
    gdk_window_set_opaque_region(window, shape_);
}

void GtkNativeWindow::SetIcon(const std::vector<IconImage>& images)
{
    GList* list = nullptr;
    for (const IconImage& image : images) {
        if (GdkPixbuf* pixbuf = PixbufFromIcon(image)) list = g_list_append(list, pixbuf);
    }
    gtk_window_set_icon_list(GTK_WINDOW(window_), list);
    // Message boxes belong to the application and carry its icon too.
    gtk_window_set_default_icon_list(list);
    g_list_free_full(list, g_object_unref);
}

void GtkNativeWindow::ShowAt(int left, int top)
{
    // Moving before mapping makes GTK mark the position as the program's
    // own choice (USPosition), which window managers honour instead of
    // placing the window by their own rules. A Wayland client cannot place
    // its window: there the compositor does, and the form keeps the place
    // it asked for as its position (where a drag moves from).
    if (PlacesItsOwnWindows(gtk_widget_get_display(window_))) gtk_window_move(GTK_WINDOW(window_), left, top);
    gtk_widget_show(window_);
    // Out to the server now: the window appears at once, also when the work
    // that follows keeps the loop from running for a while.
    gdk_display_flush(gtk_widget_get_display(window_));
}

void GtkNativeWindow::Hide() { gtk_widget_hide(window_); }

Rect GtkNativeWindow::ClipToSurface(const Rect& area) const
{
    Rect clipped{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width_),
                 std::min(area.bottom, height_)};
    return clipped;
}

void GtkNativeWindow::Invalidate(const Rect& area)
{
    const Rect clipped = ClipToSurface(area);
    if (clipped.Empty()) return;
    gtk_widget_queue_draw_area(canvas_, clipped.left, clipped.top, clipped.Width(), clipped.Height());
}

void GtkNativeWindow::PresentNow(const Rect& area)
{
    Invalidate(area);
    if (!gtk_widget_get_mapped(window_)) return;
    PaintQueuedNow(window_);
}

void GtkNativeWindow::ReleaseMouseCapture()
{
    captured_ = false;
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window_));
    if (seat != nullptr) gdk_seat_ungrab(seat);
    if (leavePending_) ReportLeft();
}

void GtkNativeWindow::BeginSystemMove()
{
    // Only while the button of the last press is still down: the window
    // manager ends the move when that button comes up, and a move started
    // without it would glue the window to the pointer until the next click.
    if ((heldButtons_ & ButtonMaskOf(lastPress_.button)) == 0) return;
    gtk_window_begin_move_drag(GTK_WINDOW(window_), static_cast<gint>(lastPress_.button),
                               static_cast<gint>(lastPress_.rootX), static_cast<gint>(lastPress_.rootY),
                               lastPress_.time);
    // The window manager takes the pointer and the button's release with
    // it: nothing is held on our side any more.
    heldButtons_ = 0;
    captured_ = false;
    clicks_.Reset();
}

std::unique_ptr<BrowserView> GtkNativeWindow::CreateBrowserView(const Rect& bounds, BrowserEvents& events)
{
    return CreateWebKitView(GTK_FIXED(fixed_), bounds, events, owner_.BrowserCompositing());
}

void GtkNativeWindow::WhenFirstPainted(std::function<void()> painted)
{
    if (firstFrameReported_) {
        if (painted) painted();
        return;
    }
    firstPainted_ = std::move(painted);
}

// GTK may draw a toplevel that it has asked to map before the server (with
// the window manager in between) has mapped it; that drawing is lost, and the
// server's expose brings the one that is seen. Only the first frame drawn
// after the map notice counts.
bool GtkNativeWindow::IsOnScreen() const
{
    GdkWindow* window = gtk_widget_get_window(window_);
    if (window == nullptr) return false;
    return (gdk_window_get_state(window) & (GDK_WINDOW_STATE_WITHDRAWN | GDK_WINDOW_STATE_ICONIFIED)) == 0;
}

// The draw handler runs inside GDK's paint, before GDK copies the frame to
// the window. Once the loop has finished that paint, a round trip to the
// server makes sure the server has put the pixels on the screen.
void GtkNativeWindow::FirstFrameDrawn()
{
    firstFrameDrawn_ = true;
    owner_.WhenQueueEmpty(this, [this] {
        gdk_display_sync(gtk_widget_get_display(window_));
        firstFrameReported_ = true;
        if (firstPainted_) std::exchange(firstPainted_, nullptr)();
    });
}

void GtkNativeWindow::SetApplicationTitle(const std::string& title)
{
    iconName_ = DisplayText(title);
    ApplyIconName();
}

void GtkNativeWindow::ApplyIconName()
{
    GdkWindow* window = gtk_widget_get_window(window_);
    if (window == nullptr || iconName_.empty()) return;
    gdk_window_set_icon_name(window, iconName_.c_str());
}

void GtkNativeWindow::Iconify() { gtk_window_iconify(GTK_WINDOW(window_)); }

void GtkNativeWindow::Present()
{
    // Window managers keep a window from taking the focus on a request older
    // than the user's last action elsewhere. The request comes from another
    // copy, not from input to this window, so this copy has no input time
    // of its own to give; the X server's current time is newer than any
    // action, where GTK's "now" (0) may count as stale.
    guint32 time = GDK_CURRENT_TIME;
    GdkWindow* window = gtk_widget_get_window(window_);
    if (window != nullptr && GDK_IS_X11_WINDOW(window)) time = gdk_x11_get_server_time(window);
    gtk_window_deiconify(GTK_WINDOW(window_));
    gtk_window_present_with_time(GTK_WINDOW(window_), time);
}

bool GtkNativeWindow::IsVisible() const { return gtk_widget_get_visible(window_); }

unsigned long GtkNativeWindow::X11WindowId() const
{
    GdkWindow* window = gtk_widget_get_window(window_);
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return 0;
    return gdk_x11_window_get_xid(window);
}

// --- GTK signal handlers -----------------------------------------------------

int GtkNativeWindow::OnDraw(GtkWidget*, cairo_t* cr, void* self)
{
    auto* window = static_cast<GtkNativeWindow*>(self);
    if (window->image_ == nullptr) return FALSE;
    // The form changed the pixels behind cairo's back; drop any copy a
    // backend may have kept of the last upload.
    cairo_surface_mark_dirty(window->image_);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, window->image_, 0, 0);
    cairo_paint(cr);
    if (window->translucent_ && window->outside_ != nullptr) {
        // The form paints every pixel opaque; the corners outside its
        // outline must let the desktop through.
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        AddRegionToPath(cr, window->outside_);
        cairo_fill(cr);
    }
    if (!window->firstFrameDrawn_ && window->IsOnScreen()) window->FirstFrameDrawn();
    return TRUE;
}

int GtkNativeWindow::OnButtonPress(GtkWidget*, GdkEventButton* event, void* self)
{
    // GDK's extra double- and triple-press events repeat a press already
    // seen; the click sequence has counted it.
    if (event->type != GDK_BUTTON_PRESS) return TRUE;
    CallbackGuard::Run([&] { static_cast<GtkNativeWindow*>(self)->ButtonPressed(*event); });
    return TRUE;
}

int GtkNativeWindow::OnButtonRelease(GtkWidget*, GdkEventButton* event, void* self)
{
    CallbackGuard::Run([&] { static_cast<GtkNativeWindow*>(self)->ButtonReleased(*event); });
    return TRUE;
}

int GtkNativeWindow::OnMotionNotify(GtkWidget*, GdkEventMotion* event, void* self)
{
    auto* window = static_cast<GtkNativeWindow*>(self);
    const int x = PixelOf(event->x);
    const int y = PixelOf(event->y);
    if (x >= 0 && y >= 0 && x < window->width_ && y < window->height_) {
        window->pointerInside_ = true;
        window->leavePending_ = false;
    }
    CallbackGuard::Run([&] { window->events_.HostMouseMove(ShiftFromGdkState(event->state), x, y); });
    return TRUE;
}

int GtkNativeWindow::OnEnterNotify(GtkWidget*, GdkEventCrossing* event, void* self)
{
    if (event->detail == GDK_NOTIFY_INFERIOR) return FALSE;
    auto* window = static_cast<GtkNativeWindow*>(self);
    window->pointerInside_ = true;
    window->leavePending_ = false;
    // Coming in is a move to where the pointer now is: hover looks follow at
    // once, also when the window appears under a pointer that stands still.
    CallbackGuard::Run(
        [&] { window->events_.HostMouseMove(ShiftFromGdkState(event->state), PixelOf(event->x), PixelOf(event->y)); });
    return FALSE;
}

int GtkNativeWindow::OnLeaveNotify(GtkWidget*, GdkEventCrossing* event, void* self)
{
    CallbackGuard::Run([&] { static_cast<GtkNativeWindow*>(self)->PointerLeft(*event); });
    return FALSE;
}

int GtkNativeWindow::OnKeyPress(GtkWidget*, GdkEventKey* event, void* self)
{
    const std::optional<char> key = KeyCharFromGdk(event->keyval, event->state);
    if (key) CallbackGuard::Run([&] { static_cast<GtkNativeWindow*>(self)->events_.HostKeyChar(*key); });
    // The window previews characters; the focused child (the browser view)
    // still gets its keys.
    return FALSE;
}

int GtkNativeWindow::OnDeleteEvent(GtkWidget*, GdkEvent*, void* self)
{
    CallbackGuard::Run([&] { static_cast<GtkNativeWindow*>(self)->events_.HostCloseRequested(); });
    // The form decides; GTK must not destroy the window by itself.
    return TRUE;
}

void GtkNativeWindow::OnRealize(GtkWidget*, void* self)
{
    auto* window = static_cast<GtkNativeWindow*>(self);
    window->ApplyIconName();
    window->ApplyOpaqueRegion();
}

// While a toplevel is first shown, GDK sets its input shape back to the
// whole window after GTK has applied the one given before realising (the
// bounding shape survives). Setting it again once the window is mapped makes
// it stick, also through later hides and shows.
void GtkNativeWindow::OnMap(GtkWidget*, void* self)
{
    auto* window = static_cast<GtkNativeWindow*>(self);
    if (window->shape_ != nullptr) gtk_widget_input_shape_combine_region(window->window_, window->shape_);
    // GTK sets the window's opaque region again as it allocates its size.
    window->ApplyOpaqueRegion();
}

// --- Input -------------------------------------------------------------------

void GtkNativeWindow::ButtonPressed(const GdkEventButton& event)
{
    const std::optional<MouseButton> button = MouseButtonFromGdk(event.button);
    if (!button) return;

    lastPress_ = {event.button, event.x_root, event.y_root, event.time};
    heldButtons_ |= ButtonMaskOf(event.button);
    captured_ = true;

    const bool doubleClick = IsDoubleClick(event);
    std::uint32_t shift = ShiftFromGdkState(event.state) | ShiftBitOf(*button);
    if (doubleClick) shift |= ssDouble;
    events_.HostMouseDown(*button, shift, PixelOf(event.x), PixelOf(event.y), doubleClick);
}

bool GtkNativeWindow::IsDoubleClick(const GdkEventButton& event)
{
    gint intervalMs = 400;
    gint distance = 5;
    g_object_get(gtk_widget_get_settings(canvas_), "gtk-double-click-time", &intervalMs, "gtk-double-click-distance",
                 &distance, nullptr);
    return clicks_.Press(event.button, event.time, PixelOf(event.x), PixelOf(event.y),
                         static_cast<std::uint32_t>(std::max(intervalMs, 0)), distance);
}

void GtkNativeWindow::ButtonReleased(const GdkEventButton& event)
{
    const std::optional<MouseButton> button = MouseButtonFromGdk(event.button);
    if (!button) return;
    const unsigned mask = ButtonMaskOf(event.button);
    // A release whose press we never saw (it went to the window manager's
    // move, or began outside the window) is not ours to report.
    if ((heldButtons_ & mask) == 0) return;
    heldButtons_ &= ~mask;
    if (heldButtons_ == 0) captured_ = false;

    // GDK gives the state before the release; the form wants it after.
    const std::uint32_t shift = ShiftFromGdkState(event.state) & ~ShiftBitOf(*button);
    events_.HostMouseUp(*button, shift, PixelOf(event.x), PixelOf(event.y));
    if (!captured_ && leavePending_) ReportLeft();
}

void GtkNativeWindow::PointerLeft(const GdkEventCrossing& event)
{
    // Into a child window of ours is not out of the window.
    if (event.detail == GDK_NOTIFY_INFERIOR) return;
    // While a button holds the mouse, moves still come to us; the form
    // hears that the pointer is gone once the capture ends.
    if (captured_) {
        leavePending_ = true;
        return;
    }
    ReportLeft();
}

void GtkNativeWindow::ReportLeft()
{
    leavePending_ = false;
    if (!pointerInside_) return;
    pointerInside_ = false;
    events_.HostMouseLeft();
}

}  // namespace platform::linux_gtk
