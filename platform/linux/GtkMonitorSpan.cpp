#include "platform/linux/GtkMonitorSpan.h"

#include <algorithm>

namespace platform::linux_gtk {

ScreenSize SpanOfMonitors(const std::vector<Rect>& monitors)
{
    bool any = false;
    Rect span;
    for (const Rect& monitor : monitors) {
        if (monitor.Empty()) continue;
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
