// Helpers for the tests that run the GTK window on a real X display: outside
// tools (xdotool, xprop, import) to look at and drive the window as a user
// and the window manager see it, and Xlib for the shapes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/WindowSystem.h"

namespace gtk_test {

// Runs a shell command; returns its standard output. Fails the test when the
// command exits with an error, unless `status` receives the exit status.
std::string RunShell(const std::string& command, int* status = nullptr);

// Handles pending events until `done` holds or `seconds` have passed.
bool PumpUntil(platform::WindowSystem& system, const std::function<bool()>& done, double seconds = 5.0);
void PumpFor(platform::WindowSystem& system, double seconds);
// Waits for the X server to have handled everything sent so far (by us and
// by tools that have ended), then handles the events that resulted.
void Sync(platform::WindowSystem& system);

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
std::string ToString(const Rgb& colour);
Rgb RgbOf(std::uint32_t argb);

// The whole screen, taken with ImageMagick's import.
class Screenshot {
public:
    static Screenshot Take();
    Rgb At(int x, int y) const;
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgb_;
};

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};
std::string ToString(const Geometry& g);
// The window's place on the screen and size (xwininfo).
Geometry WindowGeometry(unsigned long xid);

bool IsMappedOnScreen(unsigned long xid);
// Whether (x, y), in window pixels, lies in the window's bounding (what is
// drawn) or input (what takes the mouse) shape.
bool InBoundingShape(unsigned long xid, int x, int y);
bool InInputShape(unsigned long xid, int x, int y);

// xprop's text for one property of a window.
std::string Property(unsigned long xid, const std::string& name);

// xdotool with the given arguments.
void Xdo(const std::string& arguments);

}  // namespace gtk_test
