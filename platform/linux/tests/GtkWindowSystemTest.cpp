// The GTK window on a real X display (Xvfb) under a real window manager
// (openbox), driven from outside with xdotool and looked at with xprop,
// xdotool and screenshots, as a user and the window manager see it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/WindowSystem.h"
#include "platform/common/JournalingWindowSystem.h"
#include "platform/common/Utf8.h"
#include "platform/common/tests/TitleTexts.h"
#include "platform/linux/GtkDesktopTheme.h"
#include "platform/linux/GtkNativeWindow.h"
#include "platform/linux/tests/GtkX11TestSupport.h"

// After GoogleTest and GTK: Xlib's macros clash with names inside them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <gdk/gdkx.h>

namespace {

using namespace platform;
using namespace gtk_test;
using platform::linux_gtk::GtkNativeWindow;

constexpr int kWidth = 806;
constexpr int kHeight = 633;
constexpr int kSplitX = 403;
constexpr int kSplitY = 316;
constexpr std::uint32_t kTopLeft = 0xFFC02818;
constexpr std::uint32_t kTopRight = 0xFF20A040;
constexpr std::uint32_t kBottomLeft = 0xFF3050D0;
constexpr std::uint32_t kBottomRight = 0xFFE0D070;

WindowSystem& System()
{
    static std::unique_ptr<WindowSystem> system = [] {
        auto created = CreateSystemWindowSystem();
        created->Initialize();
        return created;
    }();
    return *system;
}

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

const char* Name(MouseButton button)
{
    switch (button) {
    case MouseButton::Left: return "L";
    case MouseButton::Right: return "R";
    case MouseButton::Middle: return "M";
    }
    return "?";
}

// What the window reported, one line per event.
class RecordingEvents : public WindowEvents {
public:
    std::vector<std::string> log;
    std::function<void(MouseButton, int x, int y)> onDown;
    std::function<void(char)> onKey;

    void HostMouseDown(MouseButton button, std::uint32_t shift, int x, int y, bool doubleClick) override
    {
        log.push_back(std::string("down ") + Name(button) + " " + Hex(shift) + " " + std::to_string(x) + "," +
                      std::to_string(y) + (doubleClick ? " double" : ""));
        if (onDown) onDown(button, x, y);
    }
    void HostMouseMove(std::uint32_t shift, int x, int y) override
    {
        const std::string line = "move " + Hex(shift) + " " + std::to_string(x) + "," + std::to_string(y);
        // Coming in reports the pointer's place, and the motion that brought
        // it in may report the same place again.
        if (!log.empty() && log.back() == line) return;
        log.push_back(line);
    }
    void HostMouseUp(MouseButton button, std::uint32_t shift, int x, int y) override
    {
        log.push_back(std::string("up ") + Name(button) + " " + Hex(shift) + " " + std::to_string(x) + "," +
                      std::to_string(y));
    }
    void HostMouseLeft() override { log.push_back("left"); }
    void HostKeyChar(char key) override
    {
        log.push_back("key " + std::to_string(static_cast<unsigned char>(key)));
        if (onKey) onKey(key);
    }
    void HostCloseRequested() override { log.push_back("close"); }

    std::vector<std::string> WithoutMoves() const
    {
        std::vector<std::string> kept;
        for (const std::string& line : log)
            if (line.rfind("move", 0) != 0) kept.push_back(line);
        return kept;
    }
    size_t Count(const std::string& prefix) const
    {
        return std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
};

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

// The launcher's outline: rows 0 to 4 cut at both ends along a 15-pixel
// corner circle, the right one a pixel further out; full rows from 5 down.
std::vector<Rect> LauncherOutline(int width, int height)
{
    std::vector<Rect> rects;
    for (int y = 0; y < 5; ++y) {
        const double dy = 7.5 - (y + 0.5);
        const int cut = static_cast<int>(std::ceil(7.5 - std::sqrt(7.5 * 7.5 - dy * dy)));
        rects.push_back({cut, y, width + 1 - cut, y + 1});
    }
    rects.push_back({0, 5, width, height});
    return rects;
}

// A pixel surface in four coloured quadrants.
std::vector<std::uint32_t> QuadrantPixels()
{
    std::vector<std::uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[static_cast<size_t>(y) * kWidth + x] = y < kSplitY ? (x < kSplitX ? kTopLeft : kTopRight)
                                                                      : (x < kSplitX ? kBottomLeft : kBottomRight);
    return pixels;
}

class GtkWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pixels_ = QuadrantPixels();
        System();
    }
    void TearDown() override
    {
        window_.reset();
        System().ProcessPendingMessages();
    }

    // Creates the window and shows it at (left, top); returns once it is on
    // screen and painted.
    void Show(int left, int top, const std::vector<Rect>& shape = {})
    {
        window_ = System().CreateMainWindow(kWidth, kHeight, {pixels_.data(), kWidth, kHeight}, events_);
        if (!shape.empty()) window_->SetShape(shape);
        window_->ShowAt(left, top);
        ASSERT_TRUE(PumpUntil(System(), [&] { return IsMappedOnScreen(Xid()); })) << "the window never showed";
        PumpFor(System(), 0.3);
        events_.log.clear();
    }

    unsigned long Xid() const { return dynamic_cast<GtkNativeWindow&>(*window_).X11WindowId(); }
    std::string XidText() const { return std::to_string(Xid()); }

    // Moves the pointer to window pixel (x, y), seen from the screen.
    void PointAt(int x, int y)
    {
        const Geometry g = WindowGeometry(Xid());
        Xdo("mousemove " + std::to_string(g.x + x) + " " + std::to_string(g.y + y));
        Sync(System());
    }
    // Runs xdotool and waits for its events to arrive.
    void Act(const std::string& arguments)
    {
        Xdo(arguments);
        Sync(System());
        PumpFor(System(), 0.1);
    }
    void Focus()
    {
        Xdo("windowactivate --sync " + XidText());
        PumpFor(System(), 0.1);
    }

    std::vector<std::uint32_t> pixels_;
    RecordingEvents events_;
    std::unique_ptr<NativeWindow> window_;
};

// --- Timers -------------------------------------------------------------------

// A timer ticks from the loop until it is destroyed, also from inside its
// own tick; a second one ends the loop.
TEST(GtkWindowSystemTimer, TicksUntilItIsDestroyedInItsOwnTick)
{
    int ticks = 0;
    std::unique_ptr<Timer> repeating;
    repeating = System().StartTimer(10, [&] {
        if (++ticks == 3) repeating.reset();
    });
    auto end = System().StartTimer(300, [&] { System().PostQuit(); });
    System().RunMessageLoop([] {});
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(repeating);
}

// --- Workers and the way back ---------------------------------------------

// A worker's actions run on the GUI thread, in the order handed over, and
// wake a loop that waits with nothing else to do.
TEST(GtkWindowSystemHandOver, AWorkersActionsRunOnTheGuiThreadInOrder)
{
    const std::thread::id gui = std::this_thread::get_id();
    std::vector<int> order;
    std::vector<std::thread::id> ranOn;
    std::atomic<bool> workerRan = false;
    std::thread::id worker;
    System().StartWorker([&] {
        worker = std::this_thread::get_id();
        for (int i = 1; i <= 3; ++i)
            System().RunOnGuiThread([&, i] {
                order.push_back(i);
                ranOn.push_back(std::this_thread::get_id());
                if (i == 3) System().PostQuit();
            });
        workerRan = true;
    });
    // Ends the test, should the hand-over never come.
    auto giveUp = System().StartTimer(5000, [&] { System().PostQuit(); });
    System().RunMessageLoop(nullptr);
    ASSERT_TRUE(workerRan);
    EXPECT_NE(worker, gui);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    for (const std::thread::id& id : ranOn) EXPECT_EQ(id, gui);
}

// A message box's own loop runs them too: a window busy with a box still
// hears from its worker.
TEST(GtkWindowSystemHandOver, ActionsRunInsideAMessageBoxsLoop)
{
    bool ran = false;
    bool boxOpen = false;
    std::unique_ptr<Timer> open, handOver;
    open = System().StartTimer(50, [&] {
        open.reset();
        boxOpen = true;
        System().ShowMessageBox("waiting", "Hand-over", mbOk);
        boxOpen = false;
    });
    handOver = System().StartTimer(400, [&] {
        handOver.reset();
        std::thread([&] {
            System().RunOnGuiThread([&] {
                ran = boxOpen;
                // Closes the box, which ends its loop.
                GList* toplevels = gtk_window_list_toplevels();
                for (GList* item = toplevels; item != nullptr; item = item->next)
                    if (GTK_IS_MESSAGE_DIALOG(item->data)) gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
                g_list_free(toplevels);
            });
        }).join();
    });
    auto end = System().StartTimer(3000, [&] { System().PostQuit(); });
    System().RunMessageLoop(nullptr);
    EXPECT_TRUE(ran) << "the action ran while the box was open";
}

// --- Placement, size, outline and pixels ------------------------------------

struct PlaceCase {
    const char* name;
    int left, top;
};

class GtkWindowPlacement : public GtkWindowTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(GtkWindowPlacement, ShowsExactlyWhereAskedWithoutFrame)
{
    const PlaceCase& c = GetParam();
    Show(c.left, c.top);
    EXPECT_EQ(WindowGeometry(Xid()), (Geometry{c.left, c.top, kWidth, kHeight}));
    // The window manager draws no border or title bar around it.
    EXPECT_NE(Property(Xid(), "_NET_FRAME_EXTENTS").find("= 0, 0, 0, 0"), std::string::npos)
        << Property(Xid(), "_NET_FRAME_EXTENTS");
}

INSTANTIATE_TEST_SUITE_P(Places, GtkWindowPlacement,
                         ::testing::Values(PlaceCase{"centred_on_1920x1080", 557, 223}, PlaceCase{"origin", 0, 0},
                                           PlaceCase{"odd_place", 17, 301}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GtkWindowTest, CannotBeResized)
{
    Show(100, 100);
    const std::string hints = Property(Xid(), "WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("minimum size: 806 by 633"), std::string::npos) << hints;
    EXPECT_NE(hints.find("maximum size: 806 by 633"), std::string::npos) << hints;
}

TEST_F(GtkWindowTest, ShowsTheSurfacePixels)
{
    Show(100, 100);
    const Screenshot shot = Screenshot::Take();
    struct Spot {
        int x, y;
        std::uint32_t colour;
    };
    for (const Spot& s : {Spot{0, 0, kTopLeft}, Spot{kSplitX - 1, kSplitY - 1, kTopLeft}, Spot{kSplitX, 0, kTopRight},
                          Spot{kWidth - 1, kSplitY - 1, kTopRight}, Spot{0, kSplitY, kBottomLeft},
                          Spot{kSplitX - 1, kHeight - 1, kBottomLeft}, Spot{kSplitX, kSplitY, kBottomRight},
                          Spot{kWidth - 1, kHeight - 1, kBottomRight}})
        EXPECT_EQ(ToString(shot.At(100 + s.x, 100 + s.y)), ToString(RgbOf(s.colour))) << s.x << "," << s.y;
    // Nothing of the window outside its size.
    EXPECT_NE(ToString(shot.At(100 + kWidth, 100 + 10)), ToString(RgbOf(kTopRight)));
    EXPECT_NE(ToString(shot.At(100 + 10, 100 + kHeight)), ToString(RgbOf(kBottomLeft)));
}

// The report a test waits for instead of a pause: when it comes, the
// pixels are there for anyone who looks, and it comes once.
TEST_F(GtkWindowTest, TheFirstFrameIsReportedOnceItIsOnTheScreen)
{
    window_ = System().CreateMainWindow(kWidth, kHeight, {pixels_.data(), kWidth, kHeight}, events_);
    int reports = 0;
    std::optional<Screenshot> seen;
    window_->WhenFirstPainted([&] {
        ++reports;
        seen = Screenshot::Take();
    });
    PumpFor(System(), 0.2);
    EXPECT_EQ(reports, 0) << "reported before the window was shown";

    window_->ShowAt(100, 100);
    ASSERT_TRUE(PumpUntil(System(), [&] { return reports > 0; })) << "the first frame was never reported";
    EXPECT_EQ(ToString(seen->At(100 + 10, 100 + 10)), ToString(RgbOf(kTopLeft)));
    EXPECT_EQ(ToString(seen->At(100 + kWidth - 1, 100 + kHeight - 1)), ToString(RgbOf(kBottomRight)));

    window_->Hide();
    window_->ShowAt(120, 100);
    ASSERT_TRUE(PumpUntil(System(), [&] { return IsMappedOnScreen(Xid()); }));
    PumpFor(System(), 0.3);
    EXPECT_EQ(reports, 1);
}

TEST_F(GtkWindowTest, OutlineCutsTheTopCornersForDrawingAndForTheMouse)
{
    Show(100, 100, LauncherOutline(kWidth, kHeight));
    struct Spot {
        int x, y;
        bool inside;
    };
    const std::vector<Spot> spots = {{0, 0, false},  {805, 0, false},  {1, 1, false},   {804, 1, false},
                                     {7, 0, true},   {400, 0, true},   {0, 5, true},    {805, 5, true},
                                     {0, 632, true}, {805, 632, true}, {400, 300, true}};
    for (const Spot& s : spots) {
        EXPECT_EQ(InBoundingShape(Xid(), s.x, s.y), s.inside) << "drawn at " << s.x << "," << s.y;
        EXPECT_EQ(InInputShape(Xid(), s.x, s.y), s.inside) << "takes the mouse at " << s.x << "," << s.y;
    }

    const Screenshot shot = Screenshot::Take();
    EXPECT_NE(ToString(shot.At(100, 100)), ToString(RgbOf(kTopLeft)));
    EXPECT_NE(ToString(shot.At(100 + 805, 100)), ToString(RgbOf(kTopRight)));
    EXPECT_EQ(ToString(shot.At(100, 105)), ToString(RgbOf(kTopLeft)));
    EXPECT_EQ(ToString(shot.At(100 + 805, 105)), ToString(RgbOf(kTopRight)));

    // A click into a cut-off corner does not reach the window.
    PointAt(0, 0);
    Act("click 1");
    EXPECT_EQ(events_.Count("down"), 0u) << Joined(events_.log);
    PointAt(0, 5);
    Act("click 1");
    EXPECT_EQ(events_.WithoutMoves(), (std::vector<std::string>{"down L 0x08 0,5", "up L 0x00 0,5"}))
        << Joined(events_.log);
}

TEST_F(GtkWindowTest, PresentNowShowsTheAreaBeforeTheLoopRunsAgain)
{
    Show(100, 100);
    const Rect area{10, 40, 110, 90};
    const std::uint32_t pressed = 0xFF102030;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) pixels_[static_cast<size_t>(y) * kWidth + x] = pressed;

    // Queued only: the screen keeps the old look until the loop paints.
    window_->Invalidate(area);
    EXPECT_EQ(ToString(Screenshot::Take().At(100 + 50, 100 + 60)), ToString(RgbOf(kTopLeft)));

    // No event is handled between this call and the screenshot.
    window_->PresentNow(area);
    const Screenshot shot = Screenshot::Take();
    EXPECT_EQ(ToString(shot.At(100 + 10, 100 + 40)), ToString(RgbOf(pressed)));
    EXPECT_EQ(ToString(shot.At(100 + 109, 100 + 89)), ToString(RgbOf(pressed)));
    EXPECT_EQ(ToString(shot.At(100 + 110, 100 + 40)), ToString(RgbOf(kTopLeft)));
}

TEST_F(GtkWindowTest, InvalidateShowsTheAreaAtTheNextRepaint)
{
    Show(100, 100);
    for (int y = 0; y < 30; ++y)
        for (int x = 700; x < 806; ++x) pixels_[static_cast<size_t>(y) * kWidth + x] = 0xFF405060;
    window_->Invalidate({700, 0, 806, 30});
    PumpFor(System(), 0.2);
    EXPECT_EQ(ToString(Screenshot::Take().At(100 + 750, 100 + 10)), ToString(RgbOf(0xFF405060)));
}

TEST_F(GtkWindowTest, HiddenWindowLeavesTheScreenAndComesBackAtItsNewPlace)
{
    Show(100, 100);
    window_->Hide();
    ASSERT_TRUE(PumpUntil(System(), [&] { return !IsMappedOnScreen(Xid()); }));
    window_->ShowAt(300, 200);
    ASSERT_TRUE(PumpUntil(System(), [&] { return IsMappedOnScreen(Xid()); }));
    EXPECT_TRUE(PumpUntil(System(), [&] {
        return WindowGeometry(Xid()) == Geometry{300, 200, kWidth, kHeight};
    })) << ToString(WindowGeometry(Xid()));
}

// --- Texts and icon ----------------------------------------------------------

TEST_F(GtkWindowTest, CaptionNamesTheWindowAndTheApplicationTitleItsIcon)
{
    System().SetApplicationTitle("World of Warcraft");
    Show(100, 100);
    window_->SetCaption("Tolvendrik 3.3.5.12340");
    Sync(System());
    EXPECT_EQ(RunShell("xdotool getwindowname " + XidText()), "Tolvendrik 3.3.5.12340\n");
    EXPECT_NE(Property(Xid(), "_NET_WM_ICON_NAME").find("\"World of Warcraft\""), std::string::npos);

    System().SetApplicationTitle("Tolvendrik 3.3.5.12340");
    Sync(System());
    EXPECT_NE(Property(Xid(), "_NET_WM_ICON_NAME").find("\"Tolvendrik 3.3.5.12340\""), std::string::npos);
}

// A text property's bytes as the window carries them.
std::string TextProperty(unsigned long xid, const char* name)
{
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display, xid, XInternAtom(display, name, False), 0, 1 << 20, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 8) value.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return value;
}

// The title bar and the taskbar show each title as the window's label draws
// it (forms/tests/TextTest.cpp reads the same titles): character by
// character, a code page 1254 byte beside UTF-8 included.
TEST_F(GtkWindowTest, TitlesShowAsTheLabelDrawsThem)
{
    Show(100, 100);
    for (const auto& title : platform::testing::kTitleTexts) {
        window_->SetCaption(title.bytes);
        System().SetApplicationTitle(title.bytes);
        Sync(System());
        const std::string shown = utf8::Encode(title.shown);
        EXPECT_EQ(RunShell("xdotool getwindowname " + XidText()), shown + "\n") << title.what;
        EXPECT_EQ(TextProperty(Xid(), "_NET_WM_ICON_NAME"), shown) << title.what;
    }
}

std::vector<unsigned long> CardinalProperty(unsigned long xid, const char* name)
{
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, xid, XInternAtom(display, name, False), 0, 1 << 20, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        auto* longs = reinterpret_cast<unsigned long*>(data);
        values.assign(longs, longs + count);
        XFree(data);
    }
    return values;
}

TEST_F(GtkWindowTest, IconCarriesEveryWellFormedImage)
{
    auto image = [](int size, std::uint32_t colour) {
        return IconImage{size, size, std::vector<std::uint32_t>(static_cast<size_t>(size) * size, colour)};
    };
    Show(100, 100);
    window_->SetIcon({image(48, 0xFF112233), image(32, 0x80445566), image(16, 0xFF778899),
                      IconImage{16, 16, std::vector<std::uint32_t>(10, 0xFFFFFFFF)}});
    Sync(System());

    // _NET_WM_ICON: width, height, then the pixels as ARGB, image after image.
    const std::vector<unsigned long> icon = CardinalProperty(Xid(), "_NET_WM_ICON");
    std::vector<std::string> found;
    for (size_t i = 0; i + 2 <= icon.size();) {
        const unsigned long w = icon[i], h = icon[i + 1];
        found.push_back(std::to_string(w) + "x" + std::to_string(h) + " " + Hex(std::uint32_t(icon[i + 2])));
        i += 2 + w * h;
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"16x16 0xFF778899", "32x32 0x80445566", "48x48 0xFF112233"}));
}

// --- Mouse input -------------------------------------------------------------

struct MouseCase {
    const char* name;
    std::string actions;  // xdotool, with the pointer at window pixel (40, 50)
    std::vector<std::string> expected;
};

void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class GtkWindowMouse : public GtkWindowTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(GtkWindowMouse, ReportsPressesAndReleasesInOrder)
{
    Show(100, 100);
    PointAt(40, 50);
    events_.log.clear();
    Act(GetParam().actions);
    EXPECT_EQ(events_.WithoutMoves(), GetParam().expected) << Joined(events_.log);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, GtkWindowMouse,
    ::testing::Values(
        MouseCase{"left", "click 1", {"down L 0x08 40,50", "up L 0x00 40,50"}},
        MouseCase{"right", "click 3", {"down R 0x10 40,50", "up R 0x00 40,50"}},
        MouseCase{"middle", "click 2", {"down M 0x20 40,50", "up M 0x00 40,50"}},
        MouseCase{"double",
                  "click --repeat 2 --delay 60 1",
                  {"down L 0x08 40,50", "up L 0x00 40,50", "down L 0x48 40,50 double", "up L 0x00 40,50"}},
        // The third press of a quick run starts over as a single click.
        MouseCase{"triple",
                  "click --repeat 3 --delay 60 1",
                  {"down L 0x08 40,50", "up L 0x00 40,50", "down L 0x48 40,50 double", "up L 0x00 40,50",
                   "down L 0x08 40,50", "up L 0x00 40,50"}},
        // The pause is the case itself: two clicks further apart than the
        // double-click time (GTK's default is 400 ms) stay two single clicks,
        // and only time passing can show that.
        MouseCase{"slow_pair",
                  "click 1 sleep 0.7 click 1",
                  {"down L 0x08 40,50", "up L 0x00 40,50", "down L 0x08 40,50", "up L 0x00 40,50"}},
        MouseCase{"right_double",
                  "click --repeat 2 --delay 60 3",
                  {"down R 0x10 40,50", "up R 0x00 40,50", "down R 0x50 40,50 double", "up R 0x00 40,50"}},
        MouseCase{"with_shift", "keydown shift click 1 keyup shift", {"down L 0x09 40,50", "up L 0x01 40,50"}},
        MouseCase{"with_ctrl", "keydown ctrl click 3 keyup ctrl", {"down R 0x14 40,50", "up R 0x04 40,50"}},
        MouseCase{"two_buttons",
                  "mousedown 1 mousedown 3 mouseup 3 mouseup 1",
                  {"down L 0x08 40,50", "down R 0x18 40,50", "up R 0x08 40,50", "up L 0x00 40,50"}},
        MouseCase{"dragged_inside",
                  "mousedown 1 mousemove_relative 25 5 mouseup 1",
                  {"down L 0x08 40,50", "up L 0x00 65,55"}},
        MouseCase{"wheel", "click 4 click 5", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GtkWindowTest, MovesReportThePointerAndTheHeldButtons)
{
    Show(100, 100);
    PointAt(40, 50);
    events_.log.clear();
    Act("mousemove_relative 10 20");
    Act("mousedown 1 mousemove_relative 5 5 mouseup 1");
    EXPECT_EQ(events_.log,
              (std::vector<std::string>{"move 0x00 50,70", "down L 0x08 50,70", "move 0x08 55,75", "up L 0x00 55,75"}))
        << Joined(events_.log);
}

struct LeaveCase {
    const char* name;
    // xdotool steps; the pointer starts at window pixel (40, 50). A step runs
    // once the events of the one before have arrived: GTK merges two moves
    // that wait in its queue together into one.
    std::vector<std::string> steps;
    std::vector<std::string> expected;
};

// Cases name themselves in test output (the default would dump their bytes).
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class GtkWindowLeave : public GtkWindowTest, public ::testing::WithParamInterface<LeaveCase> {};

// The window is at (100, 100); screen (1500, 900) is outside it, (140, 150)
// is window pixel (40, 50).
TEST_P(GtkWindowLeave, ReportsThePointerGoneOnceNoButtonHoldsIt)
{
    Show(100, 100);
    PointAt(40, 50);
    events_.log.clear();
    const std::vector<std::string>& steps = GetParam().steps;
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        const size_t before = events_.log.size();
        Xdo(steps[i]);
        Sync(System());
        EXPECT_TRUE(PumpUntil(System(), [&] { return events_.log.size() > before; })) << steps[i];
        PumpFor(System(), 0.1);  // the rest of the step's events, as Act() takes them
    }
    Act(steps.back());
    EXPECT_EQ(events_.log, GetParam().expected) << Joined(events_.log);
}

INSTANTIATE_TEST_SUITE_P(
    Crossings, GtkWindowLeave,
    ::testing::Values(LeaveCase{"out", {"mousemove 1500 900"}, {"left"}},
                      LeaveCase{
                          "out_and_back", {"mousemove 1500 900", "mousemove 140 150"}, {"left", "move 0x00 40,50"}},
                      // Held: moves keep coming with coordinates outside; gone at the release.
                      LeaveCase{"out_while_held",
                                {"mousedown 1 mousemove 1500 900 mouseup 1"},
                                {"down L 0x08 40,50", "move 0x08 1400,800", "up L 0x00 1400,800", "left"}},
                      LeaveCase{"out_and_back_while_held",
                                {"mousedown 1 mousemove 1500 900", "mousemove 140 150 mouseup 1"},
                                {"down L 0x08 40,50", "move 0x08 1400,800", "move 0x08 40,50", "up L 0x00 40,50"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GtkWindowTest, ReleasedCaptureLetsTheLeaveThrough)
{
    Show(100, 100);
    PointAt(40, 50);
    events_.onDown = [&](MouseButton, int, int) { window_->ReleaseMouseCapture(); };
    events_.log.clear();
    Act("mousedown 1");
    Act("mousemove 1500 900");
    Act("mouseup 1");
    EXPECT_EQ(events_.WithoutMoves(), (std::vector<std::string>{"down L 0x08 40,50", "left"})) << Joined(events_.log);
}

TEST_F(GtkWindowTest, AppearingUnderThePointerReportsItsPlace)
{
    Xdo("mousemove 150 160");
    Show(100, 100);
    // Show() clears the log once the window is up; show again to see it.
    window_->Hide();
    ASSERT_TRUE(PumpUntil(System(), [&] { return !IsMappedOnScreen(Xid()); }));
    events_.log.clear();
    window_->ShowAt(100, 100);
    EXPECT_TRUE(PumpUntil(System(), [&] { return events_.Count("move 0x00 50,60") == 1; })) << Joined(events_.log);
}

// --- Keys and closing --------------------------------------------------------

struct KeyCase {
    const char* name;
    std::string keys;
    std::vector<std::string> expected;
};

class GtkWindowKeys : public GtkWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(GtkWindowKeys, TypeCharacters)
{
    Show(100, 100);
    Focus();
    events_.log.clear();
    Act("key " + GetParam().keys);
    EXPECT_EQ(events_.WithoutMoves(), GetParam().expected) << Joined(events_.log);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GtkWindowKeys,
    ::testing::Values(KeyCase{"escape", "Escape", {"key 27"}}, KeyCase{"letters", "t o", {"key 116", "key 111"}},
                      KeyCase{"shifted", "shift+a", {"key 65"}}, KeyCase{"enter", "Return", {"key 13"}},
                      KeyCase{"ctrl_letter", "ctrl+c", {"key 3"}}, KeyCase{"no_character", "F5 Left Shift_L", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GtkWindowTest, CloseRequestIsTheFormsToDecide)
{
    Show(100, 100);
    Focus();
    events_.log.clear();
    // openbox closes the active window on Alt+F4 with WM_DELETE_WINDOW.
    Act("key alt+F4");
    EXPECT_TRUE(PumpUntil(System(), [&] { return events_.Count("close") == 1; })) << Joined(events_.log);
    PumpFor(System(), 0.3);
    EXPECT_TRUE(IsMappedOnScreen(Xid()));
}

// --- Moving by the window manager --------------------------------------------

struct DragCase {
    const char* name;
    int button;
};

class GtkWindowDrag : public GtkWindowTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(GtkWindowDrag, AnyButtonOnTheStripHandsTheMoveToTheWindowManager)
{
    Show(300, 200);
    // What the title strip's handler does.
    events_.onDown = [&](MouseButton, int, int y) {
        if (y >= 30) return;
        window_->ReleaseMouseCapture();
        window_->BeginSystemMove();
    };
    const std::string button = std::to_string(GetParam().button);
    PointAt(200, 10);
    Act("mousedown " + button);
    ASSERT_EQ(events_.Count("down"), 1u) << Joined(events_.log);
    PumpFor(System(), 0.3);
    Act("mousemove_relative -- 30 20");
    Act("mousemove_relative -- 30 20");
    Act("mouseup " + button);
    EXPECT_TRUE(PumpUntil(System(), [&] {
        return WindowGeometry(Xid()) == Geometry{360, 240, kWidth, kHeight};
    })) << ToString(WindowGeometry(Xid()));

    // The move is over: the pointer is free and the window takes clicks.
    events_.log.clear();
    PointAt(400, 300);
    Act("click 1");
    EXPECT_EQ(events_.WithoutMoves(), (std::vector<std::string>{"down L 0x08 400,300", "up L 0x00 400,300"}))
        << Joined(events_.log);
    Act("mousemove_relative -- 50 50");
    EXPECT_EQ(WindowGeometry(Xid()), (Geometry{360, 240, kWidth, kHeight}));
}

INSTANTIATE_TEST_SUITE_P(Buttons, GtkWindowDrag,
                         ::testing::Values(DragCase{"left", 1}, DragCase{"middle", 2}, DragCase{"right", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GtkWindowTest, DoubleClickOnTheStripOnlyMoves)
{
    Show(300, 200);
    events_.onDown = [&](MouseButton, int, int) {
        window_->ReleaseMouseCapture();
        window_->BeginSystemMove();
    };
    PointAt(200, 10);
    Act("click --repeat 2 --delay 60 1");
    PumpFor(System(), 0.3);
    EXPECT_EQ(WindowGeometry(Xid()), (Geometry{300, 200, kWidth, kHeight}));
    EXPECT_EQ(Property(Xid(), "_NET_WM_STATE").find("MAXIMIZED"), std::string::npos);
}

TEST_F(GtkWindowTest, NoMoveWithoutAHeldButton)
{
    Show(300, 200);
    PointAt(200, 10);
    Act("click 1");
    window_->BeginSystemMove();
    PumpFor(System(), 0.3);
    Act("mousemove_relative -- 40 40");
    PumpFor(System(), 0.3);
    EXPECT_EQ(WindowGeometry(Xid()), (Geometry{300, 200, kWidth, kHeight}));
}

// --- Minimising --------------------------------------------------------------

TEST_F(GtkWindowTest, MinimisingIconifiesAndRestoringShowsItInPlace)
{
    Show(557, 223);
    System().MinimizeApplication();
    EXPECT_TRUE(PumpUntil(System(), [&] { return Property(Xid(), "WM_STATE").find("Iconic") != std::string::npos; }))
        << Property(Xid(), "WM_STATE");
    EXPECT_NE(Property(Xid(), "_NET_WM_STATE").find("_NET_WM_STATE_HIDDEN"), std::string::npos);
    EXPECT_FALSE(IsMappedOnScreen(Xid()));

    // Again while minimised: nothing changes.
    System().MinimizeApplication();
    PumpFor(System(), 0.2);

    Xdo("windowactivate " + XidText());
    EXPECT_TRUE(PumpUntil(System(), [&] { return IsMappedOnScreen(Xid()); }));
    EXPECT_NE(Property(Xid(), "WM_STATE").find("Normal"), std::string::npos);
    EXPECT_EQ(WindowGeometry(Xid()), (Geometry{557, 223, kWidth, kHeight}));
}

// --- Message boxes -------------------------------------------------------------

// While a message box's own loop runs: calls `inspect` with the box once it
// is up, then closes it. Gives up (and closes whatever dialog is open) after
// a few seconds so that a broken box cannot hang the test.
class DialogWatcher {
public:
    explicit DialogWatcher(std::function<void(GtkMessageDialog*)> inspect, guint afterMs = 50)
        : inspect_(std::move(inspect))
    {
        source_ = g_timeout_add(afterMs, &DialogWatcher::Tick, this);
    }
    ~DialogWatcher() { g_source_remove(source_); }
    bool Saw() const { return saw_; }

private:
    static gboolean Tick(gpointer self)
    {
        auto* watcher = static_cast<DialogWatcher*>(self);
        GList* toplevels = gtk_window_list_toplevels();
        for (GList* item = toplevels; item != nullptr; item = item->next) {
            if (!GTK_IS_MESSAGE_DIALOG(item->data) || !gtk_widget_get_mapped(GTK_WIDGET(item->data))) continue;
            if (watcher->inspect_) watcher->inspect_(GTK_MESSAGE_DIALOG(item->data));
            watcher->saw_ = true;
            gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
        }
        g_list_free(toplevels);
        return G_SOURCE_CONTINUE;
    }

    std::function<void(GtkMessageDialog*)> inspect_;
    guint source_ = 0;
    bool saw_ = false;
};

std::string DialogText(GtkMessageDialog* dialog)
{
    gchar* text = nullptr;
    g_object_get(dialog, "text", &text, nullptr);
    std::string result = text != nullptr ? text : "";
    g_free(text);
    return result;
}

struct BoxCase {
    const char* name;
    unsigned flags;
    GtkMessageType type;
};

class GtkMessageBoxIcon : public GtkWindowTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(GtkMessageBoxIcon, FollowsTheFlags)
{
    GtkMessageType type = GTK_MESSAGE_OTHER;
    std::string title, text;
    DialogWatcher watcher([&](GtkMessageDialog* dialog) {
        g_object_get(dialog, "message-type", &type, nullptr);
        title = gtk_window_get_title(GTK_WINDOW(dialog));
        text = DialogText(dialog);
    });
    EXPECT_EQ(System().ShowMessageBox("File access denied.", "Tolvendrik 3.3.5", GetParam().flags), idOk);
    EXPECT_TRUE(watcher.Saw());
    EXPECT_EQ(type, GetParam().type);
    EXPECT_EQ(title, "Tolvendrik 3.3.5");
    EXPECT_EQ(text, "File access denied.");
}

INSTANTIATE_TEST_SUITE_P(Flags, GtkMessageBoxIcon,
                         ::testing::Values(BoxCase{"none", 0x00, GTK_MESSAGE_OTHER},
                                           BoxCase{"error", 0x10, GTK_MESSAGE_ERROR},
                                           BoxCase{"question", 0x20, GTK_MESSAGE_QUESTION},
                                           BoxCase{"warning", 0x30, GTK_MESSAGE_WARNING},
                                           BoxCase{"information", 0x40, GTK_MESSAGE_INFO},
                                           // Button bits beside the icon do not change it.
                                           BoxCase{"information_ok_cancel", 0x41, GTK_MESSAGE_INFO}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GtkWindowTest, MessageBoxBeforeAnyWindowIsCentredAndClosesWithEnter)
{
    const std::filesystem::path seen = std::filesystem::temp_directory_path() /
                                       ("tolv-box-" + std::to_string(::getpid()) + ".txt");
    // A user: finds the box by its title, notes its id, presses Enter.
    RunShell(
        "timeout 20 sh -c 'wid=$(xdotool search --sync --onlyvisible --name \"^Tolvendrik Launcher$\" | head -1); "
        "echo $wid > " +
        seen.string() + "; xdotool windowactivate --sync $wid key Return' >/dev/null 2>&1 &");
    DialogWatcher lastResort([](GtkMessageDialog*) {}, 25000);

    const int result = System().ShowMessageBox("Tolvendrik Launcher must be in the same folder with WoW.exe",
                                               "Tolvendrik Launcher", mbOk | mbIconInformation);
    EXPECT_EQ(result, idOk);
    EXPECT_FALSE(lastResort.Saw()) << "the box was not found by its title and closed with Enter";

    std::ifstream in(seen);
    unsigned long xid = 0;
    ASSERT_TRUE(in >> xid) << "the box was not found by its title";
    std::filesystem::remove(seen);
}

TEST_F(GtkWindowTest, MessageBoxIsCentredOnTheScreen)
{
    Geometry box;
    DialogWatcher measure(
        [&](GtkMessageDialog* dialog) {
            box = WindowGeometry(gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(dialog))));
        },
        500);
    System().ShowMessageBox("Tolvendrik Launcher must be in the same folder with WoW.exe", "Tolvendrik Launcher",
                            mbIconInformation);
    ASSERT_TRUE(measure.Saw());
    // On the 1920 x 1080 screen, give or take the window manager's title bar.
    EXPECT_NEAR(box.x + box.width / 2, 960, 2) << ToString(box);
    EXPECT_NEAR(box.y + box.height / 2, 540, 30) << ToString(box);
}

TEST_F(GtkWindowTest, MessageBoxWhileTheWindowShowsBelongsToIt)
{
    Show(100, 100);
    GtkWindow* parent = nullptr;
    bool modal = false;
    DialogWatcher watcher([&](GtkMessageDialog* dialog) {
        parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
        modal = gtk_window_get_modal(GTK_WINDOW(dialog));
    });
    System().ShowMessageBox("File access denied.", "Tolvendrik 3.3.5", mbIconError);
    EXPECT_EQ(static_cast<void*>(parent), static_cast<void*>(dynamic_cast<GtkNativeWindow&>(*window_).Widget()));
    EXPECT_TRUE(modal);
}

// --- The message loop --------------------------------------------------------

// Wakes the loop every few milliseconds, as a stream of events would.
class Ticker {
public:
    explicit Ticker(guint ms)
    {
        source_ = g_timeout_add(
            ms, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    }
    ~Ticker() { g_source_remove(source_); }

private:
    guint source_;
};

// Ends a loop that a fault would keep running.
class QuitAfter {
public:
    QuitAfter(guint ms, bool& fired) : source_(g_timeout_add(ms, &QuitAfter::Fire, &fired)) {}
    ~QuitAfter() { g_source_remove(source_); }

private:
    static gboolean Fire(gpointer fired)
    {
        *static_cast<bool*>(fired) = true;
        System().PostQuit();
        return G_SOURCE_CONTINUE;
    }
    guint source_;
};

// --- The theme GTK starts with ----------------------------------------------

int PaddingLeft(GtkWidget* widget)
{
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    GtkBorder padding{};
    gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
    return padding.left;
}

double TextRed(GtkWidget* widget)
{
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    GdkRGBA colour{};
    gtk_style_context_get_color(style, gtk_style_context_get_state(style), &colour);
    return colour.red;
}

// The desktop's theme is not parsed for the start, but every message box
// wears it.
TEST_F(GtkWindowTest, StartsWithoutTheDesktopThemeAndMessageBoxesWearIt)
{
    GtkWidget* button = GTK_WIDGET(g_object_ref_sink(gtk_button_new_with_label("OK")));
    EXPECT_EQ(PaddingLeft(button), 0) << "the desktop's theme was parsed at the start";

    int boxButtonPadding = -1;
    DialogWatcher inspect([&](GtkMessageDialog* dialog) {
        boxButtonPadding = PaddingLeft(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK));
    });
    System().ShowMessageBox("File access denied.", "Tolvendrik 3.3.5", mbIconError);
    ASSERT_TRUE(inspect.Saw());
    EXPECT_GT(boxButtonPadding, 0) << "the box's button has no theme";
    EXPECT_GT(PaddingLeft(button), 0) << "the desktop's theme is not in effect after the box";
    g_object_unref(button);
}

// The variable that names the start theme is the program's own again once
// GTK has started: the engine's processes, the game and the browser inherit
// what the launcher was started with, and the desktop's theme follows it.
struct ThemeVariableCase {
    const char* name;
    const char* value;  // nullptr: not set
    bool lightText;     // of the desktop theme in effect
};

void PrintTo(const ThemeVariableCase& c, std::ostream* os) { *os << c.name; }

class GtkStartThemeVariable : public ::testing::TestWithParam<ThemeVariableCase> {};

TEST_P(GtkStartThemeVariable, IsTheProgramsOwnAfterTheStart)
{
    const ThemeVariableCase& c = GetParam();
    if (c.value != nullptr)
        ::setenv("GTK_THEME", c.value, 1);
    else
        ::unsetenv("GTK_THEME");
    System();
    const char* now = std::getenv("GTK_THEME");
    if (c.value == nullptr)
        EXPECT_EQ(now, nullptr) << now;
    else
        EXPECT_STREQ(now, c.value);

    platform::linux_gtk::LoadDesktopTheme();
    GtkWidget* button = GTK_WIDGET(g_object_ref_sink(gtk_button_new_with_label("OK")));
    if (c.lightText)
        EXPECT_GT(TextRed(button), 0.8);
    else
        EXPECT_LT(TextRed(button), 0.3);
    g_object_unref(button);
}

INSTANTIATE_TEST_SUITE_P(Cases, GtkStartThemeVariable,
                         ::testing::Values(ThemeVariableCase{"unset", nullptr, false},
                                           ThemeVariableCase{"dark_variant", "Adwaita:dark", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GtkMessageLoop, IdleRunsWheneverTheQueueEmptiesUntilQuit)
{
    System().ProcessPendingMessages();
    Ticker ticker(5);
    bool timedOut = false;
    QuitAfter safety(5000, timedOut);
    int idles = 0;
    System().RunMessageLoop([&] {
        if (++idles == 3) System().PostQuit();
    });
    EXPECT_EQ(idles, 3);
    EXPECT_FALSE(timedOut);
}

TEST(GtkMessageLoop, QuitPostedBeforehandEndsTheLoopAtOnceAndIsTakenOnce)
{
    System().PostQuit();
    int idles = 0;
    System().RunMessageLoop([&] { ++idles; });
    EXPECT_EQ(idles, 0);

    // Taken: the next loop runs until a request of its own.
    bool timedOut = false;
    QuitAfter quit(100, timedOut);
    System().RunMessageLoop([&] { ++idles; });
    EXPECT_TRUE(timedOut);
    EXPECT_GE(idles, 1);
}

TEST(GtkMessageLoop, QuitFromATimerWakesTheWaitingLoop)
{
    bool fired = false;
    QuitAfter quit(50, fired);
    System().RunMessageLoop(nullptr);
    EXPECT_TRUE(fired);
}

TEST_F(GtkWindowTest, InputQueuedBehindTheQuitIsNotHandled)
{
    Show(100, 100);
    Focus();
    events_.onKey = [](char key) {
        if (key == 27) System().PostQuit();
    };
    events_.log.clear();
    Xdo("key Escape a b");
    gdk_display_sync(gdk_display_get_default());
    bool timedOut = false;
    QuitAfter safety(5000, timedOut);
    System().RunMessageLoop(nullptr);
    EXPECT_EQ(events_.WithoutMoves(), (std::vector<std::string>{"key 27"})) << Joined(events_.log);
    EXPECT_FALSE(timedOut);
}

TEST_F(GtkWindowTest, IdleRunsAfterThePointerMoves)
{
    Show(100, 100);
    PointAt(40, 50);
    events_.log.clear();
    bool timedOut = false;
    QuitAfter safety(5000, timedOut);
    g_timeout_add(
        100,
        [](gpointer) -> gboolean {
            Xdo("mousemove 160 170");
            return G_SOURCE_REMOVE;
        },
        nullptr);
    System().RunMessageLoop([&] {
        if (events_.Count("move") == 0) return;
        events_.log.push_back("idle");
        System().PostQuit();
    });
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(events_.log, (std::vector<std::string>{"move 0x00 60,70", "idle"})) << Joined(events_.log);
}

TEST_F(GtkWindowTest, ExceptionFromAHandlerComesOutOfTheLoop)
{
    Show(100, 100);
    PointAt(40, 50);
    events_.onDown = [](MouseButton, int, int) { throw std::runtime_error("handler failed"); };
    Xdo("click 1");
    gdk_display_sync(gdk_display_get_default());
    bool timedOut = false;
    {
        QuitAfter safety(5000, timedOut);
        try {
            System().RunMessageLoop(nullptr);
            ADD_FAILURE() << "the loop ended without the exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "handler failed");
        }
    }
    EXPECT_FALSE(timedOut);

    // The loop still works afterwards.
    events_.onDown = nullptr;
    bool fired = false;
    QuitAfter quit(50, fired);
    System().RunMessageLoop(nullptr);
    EXPECT_TRUE(fired);
}

// --- Screen ------------------------------------------------------------------

TEST(GtkVirtualScreen, IsTheXScreenWithOneMonitor)
{
    int width = 0, height = 0;
    System().VirtualScreenSize(width, height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
}

// Monitors laid out with RandR on the one X screen, over a connection of
// its own; removed again at the end.
class MonitorLayout {
public:
    explicit MonitorLayout(const std::vector<Geometry>& monitors)
    {
        display_ = XOpenDisplay(nullptr);
        const Window root = DefaultRootWindow(display_);
        // The first monitor takes over the screen's one output, so that the
        // output's own monitor gives way to it.
        XRRScreenResources* resources = XRRGetScreenResources(display_, root);
        RROutput output = resources != nullptr && resources->noutput > 0 ? resources->outputs[0] : 0;
        for (size_t i = 0; i < monitors.size(); ++i) {
            const Geometry& g = monitors[i];
            XRRMonitorInfo info{};
            info.name = XInternAtom(display_, ("TOLV-TEST-" + std::to_string(i)).c_str(), False);
            info.primary = i == 0;
            info.x = g.x;
            info.y = g.y;
            info.width = g.width;
            info.height = g.height;
            info.mwidth = g.width / 4;
            info.mheight = g.height / 4;
            info.noutput = i == 0 && output != 0 ? 1 : 0;
            info.outputs = i == 0 && output != 0 ? &output : nullptr;
            XRRSetMonitor(display_, root, &info);
            names_.push_back(info.name);
        }
        if (resources != nullptr) XRRFreeScreenResources(resources);
        XSync(display_, False);
    }
    ~MonitorLayout()
    {
        for (Atom name : names_) XRRDeleteMonitor(display_, DefaultRootWindow(display_), name);
        XCloseDisplay(display_);
    }

private:
    Display* display_;
    std::vector<Atom> names_;
};

TEST(GtkVirtualScreen, SpansTheMonitorsNotTheWholeXScreen)
{
    // One monitor smaller than the screen and away from its corner: only
    // its size counts. Read by a fresh process, as GDK reads the monitors
    // when it opens the display.
    MonitorLayout layout({{100, 50, 800, 600}});
    EXPECT_EQ(RunShell(TOLV_GTK_SCREEN_PROBE), "800x600\n");
}

// The rectangle a new window is centred on is one monitor's, in desktop
// coordinates: here one monitor away from the screen's corner, wherever the
// pointer is. GDK drops RandR monitors that own no output, and Xvfb has only
// one output, so a second monitor cannot be laid out here; the choice
// between monitors is tested on its own (GtkMonitorSpanTest, NewWindowArea).
TEST(GtkVirtualScreen, ANewWindowGoesToTheWorkAreaOfAMonitor)
{
    MonitorLayout layout({{100, 50, 800, 600}});
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    for (const int x : {10, 500}) {
        XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, 300);
        XSync(display, False);
        EXPECT_EQ(RunShell(std::string(TOLV_GTK_SCREEN_PROBE) + " workarea"), "100 50 900 650\n") << "pointer at " << x;
    }
    XCloseDisplay(display);
}

// --- Journal -----------------------------------------------------------------

TEST_F(GtkWindowTest, JournalRecordsWhatTheWindowSystemShowed)
{
    const std::filesystem::path journal = std::filesystem::temp_directory_path() /
                                          ("tolv-journal-" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(journal);
    ::setenv("TOLVENDRIK_TEST_JOURNAL", journal.c_str(), 1);

    JournalingWindowSystem journaling(System());
    journaling.SetApplicationTitle("World of Warcraft");
    window_ = journaling.CreateMainWindow(kWidth, kHeight, {pixels_.data(), kWidth, kHeight}, events_);
    window_->SetCaption("Tolvendrik 3.3.5.12340");
    window_->ShowAt(557, 223);
    {
        DialogWatcher watcher(nullptr);
        journaling.ShowMessageBox("Disk full\nTry again.", "Tolvendrik 3.3.5.12340", mbIconError);
    }
    journaling.PostQuit();
    journaling.RunMessageLoop(nullptr);
    ::unsetenv("TOLVENDRIK_TEST_JOURNAL");

    std::ifstream in(journal);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::filesystem::remove(journal);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "title\tWorld of Warcraft", "caption\tTolvendrik 3.3.5.12340", "shown\t557\t223",
                         "messagebox\t16\tTolvendrik 3.3.5.12340\tDisk full\\nTry again.", "quit"}))
        << Joined(lines);
}

}  // namespace
