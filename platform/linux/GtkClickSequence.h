// Tells double clicks from single ones.
//
// GDK reports the second press of a double click twice: once as a plain
// press and once more as a double-press event, and a third quick press once
// more as a triple press. The form library wants what the launcher's home
// system gives: down, up, double-click down, up, with the second press
// reported once and flagged, and a third press starting over as a single
// click. So the window counts presses itself and ignores GDK's extra events.
#pragma once

#include <cstdint>

namespace platform::linux_gtk {

class GtkClickSequence {
public:
    // A press of `button` at `timeMs` (the event's millisecond clock) and
    // pixel (x, y). Returns true when it completes a double click: the same
    // button as the press before it, at most `maxIntervalMs` later and at
    // most `maxDistance` pixels away on each axis.
    bool Press(unsigned button, std::uint32_t timeMs, int x, int y, std::uint32_t maxIntervalMs, int maxDistance);
    // Forgets the last press (the next press is a single click).
    void Reset() { havePrevious_ = false; }

private:
    bool havePrevious_ = false;
    unsigned button_ = 0;
    std::uint32_t timeMs_ = 0;
    int x_ = 0;
    int y_ = 0;
};

}  // namespace platform::linux_gtk
