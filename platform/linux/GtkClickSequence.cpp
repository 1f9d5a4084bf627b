#include "platform/linux/GtkClickSequence.h"

#include <cstdlib>

namespace platform::linux_gtk {

bool GtkClickSequence::Press(unsigned button, std::uint32_t timeMs, int x, int y, std::uint32_t maxIntervalMs,
                             int maxDistance)
{
    // Unsigned difference: the X server's millisecond clock wraps after
    // about 49 days, and a press just after the wrap still pairs up.
    const bool isDouble = havePrevious_ && button == button_ && timeMs - timeMs_ <= maxIntervalMs &&
                          std::abs(x - x_) <= maxDistance && std::abs(y - y_) <= maxDistance;
    if (isDouble) {
        havePrevious_ = false;
        return true;
    }
    havePrevious_ = true;
    button_ = button;
    timeMs_ = timeMs;
    x_ = x;
    y_ = y;
    return false;
}

}  // namespace platform::linux_gtk
