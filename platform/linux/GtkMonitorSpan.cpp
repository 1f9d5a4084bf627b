/*
 * Reduces GTK's monitor list to the size of the box spanning every non-empty monitor, and to the
 * work area a new window is placed in.
 */
#include "platform/linux/GtkMonitorSpan.h"

#include <algorithm>

namespace platform::linux_gtk {

ScreenSize SpanOfMonitors(const std::vector<Rect>& monitors)
{
    bool any = false;
    Rect span;
    for (const Rect& monitor : monitors) {
        if (monitor.Empty()) continue;
        // The first non-empty monitor seeds the span, so a default Rect's zero corner never enters
        // the min/max. Example: (0,0,1920,1080) and (1920,0,3200,1024) span 3200 by 1080.
        if (!any) {
            span = monitor;
            any = true;
            continue;
        }
        span.left = std::min(span.left, monitor.left);
        span.top = std::min(span.top, monitor.top);
        span.right = std::max(span.right, monitor.right);
        span.bottom = std::max(span.bottom, monitor.bottom);
    }
    if (!any) return {};
    return {span.Width(), span.Height()};
}

}  // namespace platform::linux_gtk

namespace platform::linux_gtk {

Rect WorkAreaForNewWindow(const std::vector<MonitorArea>& monitors, bool pointerKnown, int x, int y)
{
    const MonitorArea* chosen = nullptr;
    for (const MonitorArea& monitor : monitors) {
        if (monitor.bounds.Empty()) continue;
        if (pointerKnown && monitor.bounds.Contains(x, y)) {
            chosen = &monitor;
            break;
        }
        // Without a pointer hit, the first primary monitor wins, else the first non-empty one.
        if (chosen == nullptr || (monitor.primary && !chosen->primary)) chosen = &monitor;
    }
    if (chosen == nullptr) return {};
    return chosen->workArea.Empty() ? chosen->bounds : chosen->workArea;
}

}  // namespace platform::linux_gtk
