// The browser view of the Linux window: a WebKitGTK web view placed as a
// child of the window's GtkFixed, over the form's surface.
//
// Every navigation of the view's main frame or of one of its frames and
// inline frames is put to BrowserEvents::BrowserBeforeNavigate before it is
// carried out; the pictures, style sheets and scripts of a page are loaded
// without asking. A server redirect continues the navigation it belongs to.
// Requests for a new window are put to the events like any navigation and
// never open a window of their own.
#pragma once

#include <memory>

#include "platform/WindowSystem.h"

// GTK's own declaration, repeated so that users of this header need not pull
// in the GTK headers.
typedef struct _GtkFixed GtkFixed;

namespace platform::linux_gtk {

// Creates the view at `bounds` (pixels of the container) inside `container`
// and shows it, once the container's window is on screen (the engine is slow
// to start; a navigation asked for before then waits). The view is destroyed
// with the returned object. `events` must outlive it. `compositing` lets the
// engine composite the page on the GPU; without it the page is drawn in
// software.
std::unique_ptr<platform::BrowserView> CreateWebKitView(GtkFixed* container, const platform::Rect& bounds,
                                                        platform::BrowserEvents& events, bool compositing);

}  // namespace platform::linux_gtk
