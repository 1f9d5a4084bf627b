/*
 * Drives and inspects a real X session for tests. Shell tools run through popen, and their output
 * is either parsed (xwininfo geometry, a PPM screenshot from ImageMagick's import) or returned as
 * text (xprop). Xlib calls on GDK's own display answer the mapping and shape questions. The
 * pumping helpers alternate the platform's ProcessPendingMessages with a predicate and a deadline.
 * Sync first round-trips the X server, so requests from this process and from tools that have
 * ended are handled before their events are drained.
 */
#include "platform/linux/tests/GtkX11TestSupport.h"

#include <gtest/gtest.h>
// After GoogleTest: Xlib defines macros (None, Bool, Status) that clash
// with names inside it.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace gtk_test {

namespace {

Display* XDisplayOfGdk() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

// The point is inside when any rectangle of the given shape kind holds it, with half-open edges: a
// rectangle at x 10 with width 5 covers 10 to 14, but not 15. With no rectangles, the answer is
// false.
bool InShape(unsigned long xid, int kind, int x, int y)
{
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(XDisplayOfGdk(), xid, kind, &count, &ordering);
    bool inside = false;
    for (int i = 0; i < count; ++i) {
        const XRectangle& r = rects[i];
        if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) inside = true;
    }
    if (rects != nullptr) XFree(rects);
    return inside;
}

}  // namespace

std::string RunShell(const std::string& command, int* status)
{
    // The deleter is pclose, so an early return still closes the pipe and reaps the shell.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) {
        ADD_FAILURE() << "cannot run: " << command;
        return {};
    }
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
    // release() hands the stream over before the explicit pclose, so the unique_ptr does not close
    // it a second time. That explicit call is also what yields the wait status.
    const int raw = ::pclose(pipe.release());
    // A shell killed by a signal has no exit code, so it is reported as 128 and still counts as a
    // failure.
    const int code = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
    // A caller that passes `status` takes over judging the result, and no test failure is added.
    if (status != nullptr)
        *status = code;
    else if (code != 0)
        ADD_FAILURE() << "command failed (" << code << "): " << command << "\n" << out;
    return out;
}

// Messages are processed before each check, so `done` sees at least one round of events even when
// `seconds` is 0. Polling is every 10 ms.
bool PumpUntil(platform::WindowSystem& system, const std::function<bool()>& done, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        system.ProcessPendingMessages();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void PumpFor(platform::WindowSystem& system, double seconds)
{
    // The predicate never holds, so this always runs until the deadline, and the false result is
    // dropped.
    PumpUntil(
        system, [] { return false; }, seconds);
}

void Sync(platform::WindowSystem& system)
{
    // gdk_display_sync waits for the server's reply, so every earlier request has been handled and
    // its events queued before they are processed.
    gdk_display_sync(gdk_display_get_default());
    system.ProcessPendingMessages();
}

std::string ToString(const Rgb& c)
{
    char text[32];
    std::snprintf(text, sizeof text, "rgb(%d,%d,%d)", c.r, c.g, c.b);
    return text;
}

// The top byte is dropped: 0xFF336699 gives rgb(51,102,153).
Rgb RgbOf(std::uint32_t argb) { return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)}; }

Screenshot Screenshot::Take()
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tolv-shot-" + std::to_string(::getpid()) + ".ppm");
    // The "ppm:" prefix makes import write binary PPM whatever the file name. The single quotes
    // keep the path one shell word.
    RunShell("import -window root -depth 8 'ppm:" + file.string() + "'");
    Screenshot shot;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> shot.width_ >> shot.height_ >> maxValue;
    // Skips the single whitespace byte that separates the PPM header from the pixel data.
    in.get();
    if (magic != "P6" || maxValue != 255) {
        ADD_FAILURE() << "unexpected screenshot format " << magic << " " << maxValue;
        // A bad header yields an empty screenshot (0 by 0). At then reports every point as
        // outside.
        return Screenshot();
    }
    shot.rgb_.resize(static_cast<size_t>(shot.width_) * shot.height_ * 3);
    in.read(reinterpret_cast<char*>(shot.rgb_.data()), static_cast<std::streamsize>(shot.rgb_.size()));
    std::filesystem::remove(file);
    return shot;
}

Rgb Screenshot::At(int x, int y) const
{
    // {-1,-1,-1} cannot equal any real pixel, so comparisons outside the image fail.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {-1, -1, -1};
    // Rows are packed with three bytes per pixel. For example, (2, 1) in a 4-pixel-wide image
    // starts at (1*4+2)*3 = 18.
    const size_t i = (static_cast<size_t>(y) * width_ + x) * 3;
    return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

std::string ToString(const Geometry& g)
{
    return std::to_string(g.width) + "x" + std::to_string(g.height) + "+" + std::to_string(g.x) + "+" +
           std::to_string(g.y);
}

Geometry WindowGeometry(unsigned long xid)
{
    // xwininfo's absolute corner is right also for windows that the window
    // manager has put into a frame (xdotool counts the frame's offset twice).
    std::istringstream out(RunShell("xwininfo -id " + std::to_string(xid)));
    Geometry g;
    std::string line;
    while (std::getline(out, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon);
        // atoi skips the spaces after the colon and stops at the first non-digit.
        const int value = std::atoi(line.c_str() + colon + 1);
        if (key.find("Absolute upper-left X") != std::string::npos) g.x = value;
        if (key.find("Absolute upper-left Y") != std::string::npos) g.y = value;
        // Exact keys with xwininfo's two-space indent. A field that is never found stays 0.
        if (key == "  Width") g.width = value;
        if (key == "  Height") g.height = value;
    }
    return g;
}

bool IsMappedOnScreen(unsigned long xid)
{
    // Xid 0 is answered without asking the server.
    if (xid == 0) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(XDisplayOfGdk(), xid, &attributes)) return false;
    // IsViewable requires the window and all its ancestors to be mapped. Merely mapped under an
    // unmapped parent does not count.
    return attributes.map_state == IsViewable;
}

bool InBoundingShape(unsigned long xid, int x, int y) { return InShape(xid, ShapeBounding, x, y); }
bool InInputShape(unsigned long xid, int x, int y) { return InShape(xid, ShapeInput, x, y); }

// Goes through RunShell, so a failing xprop fails the test.
std::string Property(unsigned long xid, const std::string& name)
{
    return RunShell("xprop -id " + std::to_string(xid) + " " + name);
}

void Xdo(const std::string& arguments) { RunShell("xdotool " + arguments); }

}  // namespace gtk_test
