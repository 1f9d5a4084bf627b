// The launcher's top-level window on GTK 3: an undecorated, fixed-size
// GtkWindow whose content is a GtkFixed holding a drawing area that shows
// the form's pixel surface. Browser views join the GtkFixed above the
// drawing area.
//
// Input on the drawing area goes to the form as WindowEvents; the outline is
// the window's X11 bounding shape and its input shape, and where a compositor
// blends the windows the pixels outside it are transparent; a move is handed
// to the window manager (or the Wayland compositor).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/WindowSystem.h"
#include "platform/linux/GtkClickSequence.h"

// GTK's and cairo's own declarations, repeated so that users of this header
// need not pull in the GTK headers.
typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEventButton GdkEventButton;
typedef struct _GdkEventMotion GdkEventMotion;
typedef struct _GdkEventCrossing GdkEventCrossing;
typedef struct _GdkEventKey GdkEventKey;
typedef union _GdkEvent GdkEvent;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_region cairo_region_t;

namespace platform::linux_gtk {

class GtkWindowSystem;

class GtkNativeWindow final : public NativeWindow {
public:
    // `surface` and `events` must outlive the window.
    GtkNativeWindow(GtkWindowSystem& owner, int width, int height, SurfaceView surface, WindowEvents& events);
    ~GtkNativeWindow() override;
    GtkNativeWindow(const GtkNativeWindow&) = delete;
    GtkNativeWindow& operator=(const GtkNativeWindow&) = delete;

    void SetCaption(const std::string& caption) override;
    void SetShape(const std::vector<Rect>& region) override;
    void SetIcon(const std::vector<IconImage>& images) override;
    void ShowAt(int left, int top) override;
    void Hide() override;
    void PresentNow(const Rect& area) override;
    void Invalidate(const Rect& area) override;
    void ReleaseMouseCapture() override;
    void BeginSystemMove() override;
    std::unique_ptr<BrowserView> CreateBrowserView(const Rect& bounds, BrowserEvents& events) override;
    void WhenFirstPainted(std::function<void()> painted) override;

    // The application's title, shown for the window while it is iconified
    // (its icon name, which task bars and window lists use).
    void SetApplicationTitle(const std::string& title);
    void Iconify();
    // Restores the window if iconified, raises it and asks for the focus.
    void Present();
    bool IsVisible() const;
    GtkWidget* Widget() const { return window_; }
    // The X window id once the window has been shown; 0 before.
    unsigned long X11WindowId() const;

private:
    static int OnDraw(GtkWidget* widget, cairo_t* cr, void* self);
    static int OnButtonPress(GtkWidget* widget, GdkEventButton* event, void* self);
    static int OnButtonRelease(GtkWidget* widget, GdkEventButton* event, void* self);
    static int OnMotionNotify(GtkWidget* widget, GdkEventMotion* event, void* self);
    static int OnEnterNotify(GtkWidget* widget, GdkEventCrossing* event, void* self);
    static int OnLeaveNotify(GtkWidget* widget, GdkEventCrossing* event, void* self);
    static int OnKeyPress(GtkWidget* widget, GdkEventKey* event, void* self);
    static int OnDeleteEvent(GtkWidget* widget, GdkEvent* event, void* self);
    static void OnRealize(GtkWidget* widget, void* self);
    static void OnMap(GtkWidget* widget, void* self);

    void ButtonPressed(const GdkEventButton& event);
    void ButtonReleased(const GdkEventButton& event);
    void PointerLeft(const GdkEventCrossing& event);
    void ReportLeft();
    void ApplyIconName();
    void ApplyOpaqueRegion();
    bool IsDoubleClick(const GdkEventButton& event);
    bool IsOnScreen() const;
    void FirstFrameDrawn();
    Rect ClipToSurface(const Rect& area) const;

    struct LastPress {
        unsigned button = 0;
        double rootX = 0;
        double rootY = 0;
        std::uint32_t time = 0;
    };

    GtkWindowSystem& owner_;
    WindowEvents& events_;
    SurfaceView surface_;
    int width_;
    int height_;
    GtkWidget* window_ = nullptr;
    GtkWidget* fixed_ = nullptr;
    GtkWidget* canvas_ = nullptr;
    cairo_surface_t* image_ = nullptr;
    cairo_region_t* shape_ = nullptr;    // null: the whole window
    cairo_region_t* outside_ = nullptr;  // the window's pixels outside the outline
    // The window has an alpha channel that a compositor blends.
    bool translucent_ = false;
    std::string iconName_;
    bool firstFrameDrawn_ = false;
    bool firstFrameReported_ = false;
    std::function<void()> firstPainted_;

    GtkClickSequence clicks_;
    LastPress lastPress_;
    // GDK button masks of the buttons held down on the drawing area.
    unsigned heldButtons_ = 0;
    // X's implicit grab: from a press until the last button is up, or until
    // released early.
    bool captured_ = false;
    bool pointerInside_ = false;
    // The pointer went out while captured; reported when the capture ends.
    bool leavePending_ = false;
};

}  // namespace platform::linux_gtk
