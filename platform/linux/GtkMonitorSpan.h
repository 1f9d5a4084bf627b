// The monitors as GTK reports them: the virtual screen (the rectangle that
// spans every monitor) and the work area a new window is centred on.
#pragma once

#include <vector>

#include "platform/WindowSystem.h"

namespace platform::linux_gtk {

struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// Width and height of the smallest rectangle holding all `monitors`; where
// that rectangle begins plays no part. Empty monitors are left out; no
// monitors at all span nothing.
ScreenSize SpanOfMonitors(const std::vector<Rect>& monitors);

// One monitor: its whole rectangle and its work area (less panels and docks),
// in desktop coordinates.
struct MonitorArea {
    Rect bounds;
    Rect workArea;
    bool primary = false;
};

// The work area of the monitor that holds the pointer at (`x`, `y`) when
// `pointerKnown`, else of the primary monitor, else of the first one. A
// monitor whose work area is empty (no window manager publishes one) gives
// its whole rectangle. Empty monitors are left out; none at all give an
// empty rectangle.
Rect WorkAreaForNewWindow(const std::vector<MonitorArea>& monitors, bool pointerKnown, int x, int y);

}  // namespace platform::linux_gtk
