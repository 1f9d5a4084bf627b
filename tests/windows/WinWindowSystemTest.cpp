// The Win32 window system: the application and main windows, the outline,
// mouse capture, keys, minimising, message boxes and the message loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/common/JournalingWindowSystem.h"
#include "platform/windows/WinMainWindow.h"
#include "platform/windows/WinWindowSystem.h"
#include "tests/windows/TempFolder.h"

namespace {

using platform::MouseButton;
using platform::Rect;
using platform::windows::WinMainWindow;
using platform::windows::WinWindowSystem;

struct RecordedEvents : platform::WindowEvents {
    std::vector<std::string> log;
    void HostMouseDown(MouseButton button, std::uint32_t shift, int x, int y, bool doubleClick) override
    {
        log.push_back("down " + Name(button) + " " + std::to_string(x) + "," + std::to_string(y) +
                      (doubleClick ? " double" : "") + ((shift & platform::ssDouble) ? " ssDouble" : ""));
    }
    void HostMouseMove(std::uint32_t, int x, int y) override
    {
        log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void HostMouseUp(MouseButton button, std::uint32_t, int x, int y) override
    {
        log.push_back("up " + Name(button) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void HostMouseLeft() override { log.push_back("left"); }
    void HostKeyChar(char key) override { log.push_back("key " + std::to_string(static_cast<int>(key))); }
    void HostCloseRequested() override { log.push_back("close"); }

    static std::string Name(MouseButton button)
    {
        return button == MouseButton::Left ? "left" : button == MouseButton::Right ? "right" : "middle";
    }
};

constexpr int kWidth = 806;
constexpr int kHeight = 633;

class WinWindowSystemTest : public ::testing::Test {
protected:
    WinWindowSystemTest() : pixels(kWidth * kHeight, 0xFF000000)
    {
        system.Initialize();
        native = system.CreateMainWindow(kWidth, kHeight, {pixels.data(), kWidth, kHeight}, events);
        window = static_cast<WinMainWindow*>(native.get());
    }

    HWND Handle() const { return window->Handle(); }
    void Send(UINT message, WPARAM wParam, int x, int y)
    {
        ::SendMessageA(Handle(), message, wParam, MAKELPARAM(x, y));
    }

    std::vector<std::uint32_t> pixels;
    WinWindowSystem system;
    RecordedEvents events;
    std::unique_ptr<platform::NativeWindow> native;
    WinMainWindow* window = nullptr;
};

// The task bar's and Alt+Tab's previews show the window that holds the
// entry: the main window itself, not a hidden owner of no size.
TEST_F(WinWindowSystemTest, TheMainWindowIsABorderlessPopUpWithTheTaskBarEntry)
{
    const LONG_PTR style = ::GetWindowLongPtrA(Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(::GetWindowLongPtrA(Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(::GetWindow(Handle(), GW_OWNER), nullptr);
    window->ShowAt(20, 30);
    system.ProcessPendingMessages();
    EXPECT_FALSE(::IsWindowVisible(system.ApplicationWindow())) << "a second entry";

    RECT outer{};
    ::GetWindowRect(Handle(), &outer);
    EXPECT_EQ(outer.right - outer.left, kWidth);
    EXPECT_EQ(outer.bottom - outer.top, kHeight);
}

// The launcher's texts are UTF-8; the windows carry their characters
// whatever the ANSI code page holds (here 1252, which has neither Cyrillic
// nor "Ş"). A byte that is not UTF-8 reads in code page 1254, the page of a
// brand's name built into the program, as on the window's label.
TEST_F(WinWindowSystemTest, TitlesGoToTheApplicationWindowAndCaptionsToTheMainWindow)
{
    struct Case {
        const char* title;
        const wchar_t* shown;
    } cases[] = {
        {"Tolvendrik 3.3.5.12340", L"Tolvendrik 3.3.5.12340"},
        {"\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B \xC5\x9E\xC3\xBCkr\xC3\xBC \xE3\x82\xB2 3.3.5",
         L"\u0418\u0433\u0440\u044B \u015E\u00FCkr\u00FC \u30B2 3.3.5"},
        {"\xDE\xF6len", L"\u015E\u00F6len"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        system.SetApplicationTitle(c.title);
        window->SetCaption(std::string("Caption ") + c.title);
        wchar_t text[256] = {};
        ::GetWindowTextW(system.ApplicationWindow(), text, 256);
        EXPECT_EQ(std::wstring(text), c.shown);
        ::GetWindowTextW(Handle(), text, 256);
        EXPECT_EQ(std::wstring(text), std::wstring(L"Caption ") + c.shown);
    }
}

// The outline the main window asks for: a rounded rectangle reaching one
// pixel past the right edge with a 15 x 15 corner ellipse, united with the
// rectangle from row 5 down. Built here with the GDI calls themselves and
// handed to the window as rectangles, it must come out as the same region.
TEST_F(WinWindowSystemTest, TheShapeFromRectanglesIsExactlyTheRoundedOutline)
{
    HRGN rounded = ::CreateRoundRectRgn(0, 0, kWidth + 1, kHeight, 15, 15);
    HRGN lower = ::CreateRectRgn(0, 5, kWidth, kHeight);
    ::CombineRgn(rounded, rounded, lower, RGN_OR);
    HRGN clip = ::CreateRectRgn(0, 0, kWidth, kHeight);
    ::CombineRgn(rounded, rounded, clip, RGN_AND);

    const DWORD size = ::GetRegionData(rounded, 0, nullptr);
    std::vector<char> data(size);
    ::GetRegionData(rounded, size, reinterpret_cast<RGNDATA*>(data.data()));
    const auto* header = reinterpret_cast<RGNDATA*>(data.data());
    const auto* rects = reinterpret_cast<const RECT*>(header->Buffer);
    std::vector<Rect> outline;
    for (DWORD i = 0; i < header->rdh.nCount; ++i)
        outline.push_back({rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});

    window->SetShape(outline);

    HRGN applied = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(Handle(), applied), ERROR);
    EXPECT_TRUE(::EqualRgn(applied, rounded));

    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {0, 0, false},  {805, 0, false},  {0, 5, true},   {805, 5, true},
        {0, 632, true}, {805, 632, true}, {400, 0, true}, {806, 10, false},
    };
    for (const Case& c : cases) EXPECT_EQ(::PtInRegion(applied, c.x, c.y) != FALSE, c.inside) << c.x << "," << c.y;

    ::DeleteObject(applied);
    ::DeleteObject(rounded);
    ::DeleteObject(lower);
    ::DeleteObject(clip);
}

TEST_F(WinWindowSystemTest, TheLeftButtonCapturesTheMouseUntilItsRelease)
{
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 10, 20);
    EXPECT_EQ(::GetCapture(), Handle());
    Send(WM_MOUSEMOVE, MK_LBUTTON, -5, 900);
    Send(WM_LBUTTONUP, 0, 12, 22);
    EXPECT_EQ(::GetCapture(), nullptr);

    Send(WM_RBUTTONDOWN, MK_RBUTTON, 30, 40);
    EXPECT_EQ(::GetCapture(), nullptr);
    Send(WM_RBUTTONUP, 0, 30, 40);
    Send(WM_MBUTTONDOWN, MK_MBUTTON, 50, 60);
    EXPECT_EQ(::GetCapture(), nullptr);
    Send(WM_MBUTTONUP, 0, 50, 60);

    const std::vector<std::string> expected = {
        "down left 10,20", "move -5,900",       "up left 12,22",   "down right 30,40",
        "up right 30,40",  "down middle 50,60", "up middle 50,60",
    };
    EXPECT_EQ(events.log, expected);
}

TEST_F(WinWindowSystemTest, ADoubleClickIsAPressWithTheDoubleFlagAndCaptures)
{
    const UINT classStyle = static_cast<UINT>(::GetClassLongPtrA(Handle(), GCL_STYLE));
    EXPECT_TRUE(classStyle & CS_DBLCLKS);

    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, 15, 15);
    EXPECT_EQ(::GetCapture(), Handle());
    Send(WM_LBUTTONUP, 0, 15, 15);
    ASSERT_EQ(events.log.size(), 2u);
    EXPECT_EQ(events.log[0], "down left 15,15 double ssDouble");
}

TEST_F(WinWindowSystemTest, ReleasingOutsideTheWindowAlsoReportsThatThePointerLeft)
{
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
    Send(WM_LBUTTONUP, 0, 900, 10);
    const std::vector<std::string> expected = {"down left 10,10", "up left 900,10", "left"};
    EXPECT_EQ(events.log, expected);
}

TEST_F(WinWindowSystemTest, CharactersAndCloseRequestsReachTheForm)
{
    ::SendMessageA(Handle(), WM_CHAR, 27, 0);
    ::SendMessageA(Handle(), WM_CHAR, 'a', 0);
    ::SendMessageA(Handle(), WM_CLOSE, 0, 0);
    ::SendMessageA(system.ApplicationWindow(), WM_CLOSE, 0, 0);
    const std::vector<std::string> expected = {"key 27", "key 97", "close", "close"};
    EXPECT_EQ(events.log, expected);
    // The form decides about closing: the window is still there.
    EXPECT_TRUE(::IsWindow(Handle()));
}

TEST_F(WinWindowSystemTest, MinimisingTheApplicationMinimisesTheMainWindowAndTheTaskBarRestoresIt)
{
    int restores = 0;
    system.WhenApplicationRestored([&] { ++restores; });
    window->ShowAt(20, 30);
    system.ProcessPendingMessages();
    ASSERT_TRUE(::IsWindowVisible(Handle()));

    system.MinimizeApplication();
    system.ProcessPendingMessages();
    EXPECT_TRUE(::IsIconic(Handle()));
    EXPECT_FALSE(::IsWindowVisible(system.ApplicationWindow()));

    system.MinimizeApplication();  // already minimised: nothing changes
    EXPECT_TRUE(::IsIconic(Handle()));
    EXPECT_EQ(restores, 0);

    // The task bar's restore command.
    ::SendMessageA(Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    system.ProcessPendingMessages();
    EXPECT_FALSE(::IsIconic(Handle()));
    EXPECT_TRUE(::IsWindowVisible(Handle()));
    EXPECT_EQ(restores, 1);
    RECT outer{};
    ::GetWindowRect(Handle(), &outer);
    EXPECT_EQ(outer.left, 20);
    EXPECT_EQ(outer.top, 30);
}

// Started minimised, the window goes to the task bar before it was ever
// shown, and what waits for the restore runs when the user restores it.
TEST_F(WinWindowSystemTest, AWindowNotYetShownIsMinimisedToTheTaskBarUntilRestored)
{
    int restores = 0;
    system.WhenApplicationRestored([&] { ++restores; });
    system.MinimizeApplication();
    system.ProcessPendingMessages();
    EXPECT_TRUE(::IsIconic(Handle()));
    EXPECT_EQ(restores, 0);
    ::SendMessageA(Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    system.ProcessPendingMessages();
    EXPECT_EQ(restores, 1);
    EXPECT_FALSE(::IsIconic(Handle()));
}

// A new window is centred on the work area of the monitor under the pointer,
// the primary one when the pointer is on none. Wine shows one monitor here:
// the choice is seen through the place it is asked about.
TEST_F(WinWindowSystemTest, ANewWindowGoesToTheWorkAreaOfTheMonitorUnderThePointer)
{
    RECT work{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const Rect primary{work.left, work.top, work.right, work.bottom};
    ASSERT_FALSE(primary.Empty());
    const struct {
        const char* what;
        POINT point;
    } cases[] = {{"the primary monitor's origin", {0, 0}},
                 {"inside it", {work.right - 1, work.bottom - 1}},
                 {"off every monitor", {-30000, -30000}}};
    for (const auto& c : cases) EXPECT_TRUE(WinWindowSystem::WorkAreaOfMonitorAt(c.point) == primary) << c.what;
    ::SetCursorPos(100, 100);
    EXPECT_TRUE(system.WorkAreaForNewWindow() == primary);
}

TEST_F(WinWindowSystemTest, TheShownWindowShowsTheSurfacePixels)
{
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = x < kWidth / 2 ? 0xFF102030 : 0xFFC0B0A0;
    window->ShowAt(0, 0);
    system.ProcessPendingMessages();
    window->PresentNow({0, 0, kWidth, kHeight});

    HDC dc = ::GetDC(Handle());
    const COLORREF leftHalf = ::GetPixel(dc, 100, 300);
    const COLORREF rightHalf = ::GetPixel(dc, 700, 300);
    ::ReleaseDC(Handle(), dc);
    EXPECT_EQ(leftHalf, RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(rightHalf, RGB(0xC0, 0xB0, 0xA0));

    // A later change shown at once, only in its area.
    for (int y = 100; y < 110; ++y)
        for (int x = 100; x < 110; ++x) pixels[y * kWidth + x] = 0xFFFF0000;
    window->PresentNow({100, 100, 110, 110});
    dc = ::GetDC(Handle());
    EXPECT_EQ(::GetPixel(dc, 105, 105), RGB(0xFF, 0, 0));
    EXPECT_EQ(::GetPixel(dc, 111, 105), RGB(0x10, 0x20, 0x30));
    ::ReleaseDC(Handle(), dc);
}

TEST_F(WinWindowSystemTest, TheLoopRunsIdleWorkAndEndsAtTheQuitRequest)
{
    int idleRounds = 0;
    system.RunMessageLoop([&] {
        ++idleRounds;
        if (idleRounds == 3)
            system.PostQuit();
        else
            ::PostMessageA(Handle(), WM_NULL, 0, 0);
    });
    EXPECT_EQ(idleRounds, 3);

    // The request was taken: the next loop runs until its own request.
    int secondRounds = 0;
    system.RunMessageLoop([&] {
        if (++secondRounds == 2)
            system.PostQuit();
        else
            ::PostMessageA(Handle(), WM_NULL, 0, 0);
    });
    EXPECT_EQ(secondRounds, 2);
}

// A timer ticks from the loop until it is destroyed, also from inside its
// own tick; a second one ends the loop.
TEST_F(WinWindowSystemTest, ATimerTicksUntilItIsDestroyedInItsOwnTick)
{
    int ticks = 0;
    std::unique_ptr<platform::Timer> repeating;
    repeating = system.StartTimer(10, [&] {
        if (++ticks == 3) repeating.reset();
    });
    auto end = system.StartTimer(300, [&] { system.PostQuit(); });
    system.RunMessageLoop({});
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(repeating);
}

// A worker's actions run on the GUI thread, in the order handed over, from
// the loop and from a message box's own loop.
TEST_F(WinWindowSystemTest, AWorkersActionsRunOnTheGuiThreadInOrder)
{
    const DWORD gui = ::GetCurrentThreadId();
    std::vector<int> order;
    std::vector<DWORD> ranOn;
    DWORD worker = 0;
    system.StartWorker([&] {
        worker = ::GetCurrentThreadId();
        for (int i = 1; i <= 3; ++i)
            system.RunOnGuiThread([&, i] {
                order.push_back(i);
                ranOn.push_back(::GetCurrentThreadId());
                if (i == 3) system.PostQuit();
            });
    });
    auto giveUp = system.StartTimer(5000, [&] { system.PostQuit(); });
    system.RunMessageLoop({});
    EXPECT_NE(worker, 0u);
    EXPECT_NE(worker, gui);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    for (DWORD id : ranOn) EXPECT_EQ(id, gui);
}

TEST_F(WinWindowSystemTest, InputQueuedBehindAQuitRequestIsNotHandled)
{
    system.PostQuit();
    ::PostMessageA(Handle(), WM_CHAR, 'x', 0);
    system.RunMessageLoop({});
    EXPECT_TRUE(events.log.empty());
}

TEST_F(WinWindowSystemTest, AnExceptionInAHandlerReachesTheCallerOfTheLoop)
{
    struct Throwing : RecordedEvents {
        void HostKeyChar(char) override { throw std::runtime_error("from the handler"); }
    } throwing;
    auto other = system.CreateMainWindow(10, 10, {pixels.data(), 10, 10}, throwing);
    ::PostMessageA(static_cast<WinMainWindow*>(other.get())->Handle(), WM_CHAR, 'x', 0);
    EXPECT_THROW(system.RunMessageLoop({}), std::runtime_error);
}

// The report a test waits for instead of a pause: it comes once the shown
// window has been painted and the queue has run empty, and only once.
TEST_F(WinWindowSystemTest, TheFirstFrameIsReportedAfterTheShownWindowWasPainted)
{
    int reports = 0;
    COLORREF seen = CLR_INVALID;
    window->WhenFirstPainted([&] {
        ++reports;
        HDC dc = ::GetDC(Handle());
        seen = ::GetPixel(dc, 10, 10);
        ::ReleaseDC(Handle(), dc);
    });
    for (auto& pixel : pixels) pixel = 0xFF336699;
    system.ProcessPendingMessages();
    EXPECT_EQ(reports, 0) << "reported before the window was shown";

    window->ShowAt(0, 0);
    EXPECT_EQ(reports, 0) << "reported before the queue was worked off";
    system.ProcessPendingMessages();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(seen, RGB(0x33, 0x66, 0x99));

    window->Invalidate({0, 0, kWidth, kHeight});
    system.ProcessPendingMessages();
    EXPECT_EQ(reports, 1);
}

// The journal's lines as the Windows end-to-end test reads them, appended to
// what the file already holds.
TEST_F(WinWindowSystemTest, TheJournalWrapsTheWindowSystemAndAppendsItsLines)
{
    tolv::wintest::TempFolder folder;
    const std::string journal = folder / "journal.txt";
    tolv::wintest::TempFolder::Write(journal, "title\tearlier\n");
    _putenv_s("TOLVENDRIK_TEST_JOURNAL", journal.c_str());

    platform::JournalingWindowSystem journaling(system);
    journaling.SetApplicationTitle("Tolvendrik 3.3.5.12340");
    auto wrapped = journaling.CreateMainWindow(kWidth, kHeight, {pixels.data(), kWidth, kHeight}, events);
    wrapped->SetCaption("Tolvendrik 3.3.5.12340");
    wrapped->ShowAt(237, 195);
    journaling.ProcessPendingMessages();
    journaling.PostQuit();
    journaling.RunMessageLoop({});
    _putenv_s("TOLVENDRIK_TEST_JOURNAL", "");

    EXPECT_EQ(tolv::wintest::TempFolder::Read(journal),
              "title\tearlier\ntitle\tTolvendrik 3.3.5.12340\ncaption\tTolvendrik 3.3.5.12340\nshown\t237\t195\n"
              "painted\nquit\n");
    char text[256] = {};
    ::GetWindowTextA(system.ApplicationWindow(), text, sizeof text);
    EXPECT_STREQ(text, "Tolvendrik 3.3.5.12340");
}

// Closes the first message box of this thread that appears, from another
// thread, and tells which window owned it.
DWORD WINAPI AnswerMessageBox(void* context)
{
    auto* owner = static_cast<HWND*>(context);
    for (int i = 0; i < 400; ++i) {
        HWND box = ::FindWindowA("#32770", "Box caption");
        if (box != nullptr) {
            *owner = ::GetWindow(box, GW_OWNER);
            ::PostMessageA(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        ::Sleep(25);
    }
    return 1;
}

TEST_F(WinWindowSystemTest, MessageBoxesAreOwnedByTheApplicationWindowAndSurviveAQuitRequest)
{
    // A quit request made before the box (a second copy whose game folder
    // check fails) must not close the box unread.
    system.PostQuit();
    HWND owner = nullptr;
    HANDLE answerer = ::CreateThread(nullptr, 0, AnswerMessageBox, &owner, 0, nullptr);
    const int answer = system.ShowMessageBox("Box text", "Box caption", platform::mbOk | platform::mbIconInformation);
    ::WaitForSingleObject(answerer, 15000);
    DWORD answererResult = 1;
    ::GetExitCodeThread(answerer, &answererResult);
    ::CloseHandle(answerer);

    EXPECT_EQ(answererResult, 0u) << "the box never appeared";
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(owner, system.ApplicationWindow());
    system.RunMessageLoop({});  // and the request still ends the loop
}

}  // namespace
