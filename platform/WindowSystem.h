// The windowing side of the operating system: the GUI start-up, the message
// loop, message boxes, the application's own (task-bar) identity, and the
// top-level window and browser view that the form library draws into.
//
// The form library (forms/) is independent of the system: it paints into a
// 32-bit pixel surface in memory and hands that surface to a NativeWindow,
// which shows it and feeds the form the user's input. GTK 3 (platform/linux)
// and Win32 (platform/windows) implement this; tests use a headless double.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};

// Pixels are 0xAARRGGBB words, rows from the top; alpha is 0xFF everywhere the
// form paints.
struct SurfaceView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

enum class MouseButton { Left, Right, Middle };

// Shift-state bits, as the form library hands them to controls.
enum ShiftBits : std::uint32_t {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
};

// What a native window reports to its form. Coordinates are client pixels.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    virtual void HostMouseDown(MouseButton button, std::uint32_t shift, int x, int y, bool doubleClick) = 0;
    virtual void HostMouseMove(std::uint32_t shift, int x, int y) = 0;
    virtual void HostMouseUp(MouseButton button, std::uint32_t shift, int x, int y) = 0;
    // The pointer left the window altogether (and no capture holds it).
    virtual void HostMouseLeft() = 0;
    // A typed character (in the launcher's text encoding; Esc is 27).
    virtual void HostKeyChar(char key) = 0;
    // The window system asks the window to close (Alt+F4, the task bar).
    virtual void HostCloseRequested() = 0;
};

// Events of an embedded browser view.
class BrowserEvents {
public:
    virtual ~BrowserEvents() = default;
    // Before a navigation of the view or of a frame in it; returning true
    // cancels it. `userGesture`: the navigation follows a user's click or key
    // in the view, as the browser engine (or, where it cannot tell, the time
    // since the view's last input) judges.
    virtual bool BrowserBeforeNavigate(const std::string& url, bool userGesture) = 0;
    // A mouse button or key went down in the view: the start of a user's
    // gesture, which navigations that follow may draw on.
    virtual void BrowserUserInput() = 0;
    // The view's own page (not a frame's) has loaded, and the view shows it.
    virtual void BrowserPageLoaded() {}
    // The view's own page could not be reached (no network, no server, a
    // refused connection). The view shows no error page of the engine: it
    // hides until a page loads, and its place on the window shows the
    // window's surface beneath.
    virtual void BrowserPageFailed() {}
};

class BrowserView {
public:
    virtual ~BrowserView() = default;
    // Throws when the system's browser refuses the request outright (its
    // message is the system's text for the error); a page that fails to
    // load later is not an error of the request.
    virtual void Navigate(const std::string& url) = 0;
};

// One icon image: 32-bit pixels with alpha, for the window and task bar.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

class NativeWindow {
public:
    virtual ~NativeWindow() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    // The window's outline: the union of these rectangles, in client pixels.
    virtual void SetShape(const std::vector<Rect>& region) = 0;
    virtual void SetIcon(const std::vector<IconImage>& images) = 0;
    // Places the window and makes it visible.
    virtual void ShowAt(int left, int top) = 0;
    virtual void Hide() = 0;
    // The surface changed in `area`: show it now (draw-at-once controls) or
    // at the next repaint.
    virtual void PresentNow(const Rect& area) = 0;
    virtual void Invalidate(const Rect& area) = 0;
    // Mouse capture: while held, mouse input goes to this window.
    virtual void ReleaseMouseCapture() = 0;
    // Hands the move of the window to the window system until the user
    // lets go of the mouse button.
    virtual void BeginSystemMove() = 0;
    // A browser view as a child of this window, over the surface.
    virtual std::unique_ptr<BrowserView> CreateBrowserView(const Rect& bounds, BrowserEvents& events) = 0;
    // Runs `painted` once, after the window's first frame has been drawn
    // while it is on the screen and the drawing has gone out to the display:
    // what a test waits for before it looks at the window, where a fixed
    // pause would only guess.
    virtual void WhenFirstPainted(std::function<void()> painted) = 0;
};

// A repeating timer of the message loop. It stops when destroyed, also from
// inside its own tick.
class Timer {
public:
    virtual ~Timer() = default;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // GUI start-up for this thread (toolkit, component object model).
    virtual void Initialize() = 0;

    // Before Initialize: the application's stable id, by which desktops tie
    // its windows to its desktop entry and icon. Systems that identify a
    // program by its file alone ignore it.
    virtual void SetApplicationId(const std::string& id) { (void)id; }
    // Before the first browser view: whether browser views may composite
    // their pages on the GPU. Off by default, as a static page gains nothing
    // from it and some drivers show nothing at all with it. Systems whose
    // browser decides by itself ignore it.
    virtual void SetBrowserCompositing(bool enabled) { (void)enabled; }

    // Title of the application (task-bar entry, message box owner).
    virtual void SetApplicationTitle(const std::string& title) = 0;
    // Minimises the application as a whole: its windows disappear with it.
    virtual void MinimizeApplication() = 0;
    // Brings the application's main window forward: restored when minimised,
    // raised above the other windows and made the active one. A main window
    // that has not been shown yet is left alone; it comes up by itself.
    virtual void BringApplicationToFront() = 0;
    // Whether whoever started the program asked for it to start minimised
    // (on Windows the start-up show command, as a shortcut set to run
    // minimised gives). Systems without such a request say false.
    virtual bool StartsMinimized() { return false; }
    // Runs `restored` once, when the user next restores the minimised
    // application.
    virtual void WhenApplicationRestored(std::function<void()> restored) { (void)restored; }

    virtual std::unique_ptr<NativeWindow> CreateMainWindow(int width, int height, SurfaceView surface,
                                                           WindowEvents& events) = 0;

    // Width and height of the virtual screen, the rectangle spanning every
    // monitor.
    virtual void VirtualScreenSize(int& width, int& height) = 0;
    // Where a new window is centred: the work area (less task bars and docks)
    // of the monitor under the mouse pointer, or of the primary monitor when
    // the pointer's place is unknown. One monitor's, never a rectangle across
    // two, whose seam would cut the window.
    virtual Rect WorkAreaForNewWindow() = 0;

    // A modal message box with Windows' MB_* flags; returns the button id.
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;

    // Runs the message loop until a quit request is taken. `idle` runs each
    // time the queue has run empty.
    virtual void RunMessageLoop(const std::function<void()>& idle) = 0;
    // Posts the quit request and returns at once.
    virtual void PostQuit() = 0;
    // Handles all pending messages (for tests and modal waits).
    virtual void ProcessPendingMessages() = 0;

    // Runs `tick` from the message loop (modal ones included) every
    // `milliseconds`, the first time one interval from now, until the timer
    // is destroyed. A busy loop makes ticks late, never early.
    virtual std::unique_ptr<Timer> StartTimer(unsigned milliseconds, std::function<void()> tick) = 0;

    // Work beside the window. The GUI thread must never wait on the network
    // or a disk full of large files, and the Windows programs are built
    // without the C++ thread library (MinGW-w64's win32 thread model), so a
    // thread and the way back from it are the system's calls.
    //
    // Runs `work` on a new thread of its own, which nobody joins: the program
    // may end while it runs, so the work must leave nothing that its next
    // run cannot finish or undo.
    virtual void StartWorker(std::function<void()> work) = 0;
    // Runs `action` on the GUI thread from the message loop (modal ones
    // included), after what is queued there now. The one call of this
    // interface that any thread may make; the window system must outlive the
    // call.
    virtual void RunOnGuiThread(std::function<void()> action) = 0;
};

WindowSystem& CurrentWindowSystem();
void InstallWindowSystem(WindowSystem* windowSystem);

// The system's own implementation.
std::unique_ptr<WindowSystem> CreateSystemWindowSystem();

// Message box flags and results, with Windows' values.
enum MessageBoxFlags : unsigned {
    mbOk = 0x00,
    mbIconError = 0x10,
    mbIconQuestion = 0x20,
    mbIconWarning = 0x30,
    mbIconInformation = 0x40,
};
constexpr int idOk = 1;

}  // namespace platform
