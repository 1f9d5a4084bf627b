// The virtual screen: the rectangle that spans every monitor.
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

}  // namespace platform::linux_gtk
