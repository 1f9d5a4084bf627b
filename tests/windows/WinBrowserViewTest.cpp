// The news panel's browser on Win32: the event sink fed with the control's
// own argument layout, and the real WebBrowser control with a local server
// that tells which addresses were fetched.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <exdispid.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/FakeWindowSystem.h"
#include "platform/windows/WinBrowserEventSink.h"
#include "platform/windows/WinBrowserView.h"
#include "platform/windows/WinMainWindow.h"
#include "platform/windows/WinWindowSystem.h"

namespace {

using platform::windows::WinBrowserEventSink;
using platform::windows::WinBrowserView;

// Lets the first navigation through and cancels the others, keeping every
// address it saw.
struct NavigationRule : platform::BrowserEvents {
    std::vector<std::string> seen;
    std::vector<bool> gestures;
    bool first = true;
    bool BrowserBeforeNavigate(const std::string& url, bool userGesture) override
    {
        seen.push_back(url);
        gestures.push_back(userGesture);
        if (first) {
            first = false;
            return false;
        }
        return true;
    }
    void BrowserUserInput() override {}
    void BrowserPageLoaded() override { ++loaded; }
    void BrowserPageFailed() override { ++failed; }
    int loaded = 0;
    int failed = 0;
};

// The arguments of one event, last argument first, as the control passes
// them: addresses as variants by reference holding a BSTR, Cancel as a
// 16-bit Boolean by reference.
class EventArguments {
public:
    explicit EventArguments(std::size_t count) : arguments_(count), holders_(count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            ::VariantInit(&arguments_[i]);
            ::VariantInit(&holders_[i]);
        }
    }
    ~EventArguments()
    {
        for (BSTR text : texts_) ::SysFreeString(text);
    }
    EventArguments(const EventArguments&) = delete;
    EventArguments& operator=(const EventArguments&) = delete;

    void TextByReference(std::size_t fromLast, const wchar_t* text)
    {
        holders_[fromLast].vt = VT_BSTR;
        holders_[fromLast].bstrVal = Keep(text);
        arguments_[fromLast].vt = VT_BYREF | VT_VARIANT;
        arguments_[fromLast].pvarVal = &holders_[fromLast];
    }
    void Text(std::size_t fromLast, const wchar_t* text)
    {
        arguments_[fromLast].vt = VT_BSTR;
        arguments_[fromLast].bstrVal = Keep(text);
    }
    void Object(std::size_t fromLast, IDispatch* object)
    {
        arguments_[fromLast].vt = VT_DISPATCH;
        arguments_[fromLast].pdispVal = object;
    }
    // The argument itself, for kinds the helpers above do not make.
    static VARIANT& Raw(EventArguments& arguments, std::size_t fromLast) { return arguments.arguments_[fromLast]; }
    void Cancel(std::size_t fromLast)
    {
        arguments_[fromLast].vt = VT_BYREF | VT_BOOL;
        arguments_[fromLast].pboolVal = &cancel;
    }
    HRESULT FireAt(WinBrowserEventSink& sink, DISPID id)
    {
        DISPPARAMS parameters{arguments_.data(), nullptr, static_cast<UINT>(arguments_.size()), 0};
        return sink.Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
    }

    VARIANT_BOOL cancel = VARIANT_FALSE;

private:
    BSTR Keep(const wchar_t* text) { return texts_.emplace_back(::SysAllocString(text)); }

    std::vector<VARIANT> arguments_;
    std::vector<VARIANT> holders_;
    std::vector<BSTR> texts_;
};

// BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel)
VARIANT_BOOL BeforeNavigate2(WinBrowserEventSink& sink, const wchar_t* url)
{
    EventArguments arguments(7);
    arguments.TextByReference(5, url);
    arguments.Cancel(0);
    arguments.FireAt(sink, DISPID_BEFORENAVIGATE2);
    return arguments.cancel;
}

TEST(WinBrowserEventSink, BeforeNavigateHandsTheAddressOnAndCancelsWhenAsked)
{
    NavigationRule rule;
    auto* sink = new WinBrowserEventSink(rule);

    EXPECT_EQ(BeforeNavigate2(*sink, L"http://news.example/launcher.php"), VARIANT_FALSE);
    EXPECT_EQ(BeforeNavigate2(*sink, L"HTTPS://news.example/forum?id=1&x=2"), VARIANT_TRUE);
    EXPECT_EQ(BeforeNavigate2(*sink, L"mailto:gm@example.test"), VARIANT_TRUE);

    const std::vector<std::string> expected = {"http://news.example/launcher.php",
                                               "HTTPS://news.example/forum?id=1&x=2", "mailto:gm@example.test"};
    EXPECT_EQ(rule.seen, expected);
    sink->Release();
}

// Addresses reach the launcher in UTF-8 with every character, also those
// the ANSI code page lacks.
TEST(WinBrowserEventSink, AddressesBecomeUtf8Text)
{
    NavigationRule rule;
    auto* sink = new WinBrowserEventSink(rule);
    BeforeNavigate2(*sink, L"http://example.test/caf\u00e9");
    BeforeNavigate2(*sink, L"http://example.test/\u0438\u0433\u0440\u044B/\u30B2");
    BeforeNavigate2(*sink, L"");
    ASSERT_EQ(rule.seen.size(), 3u);
    EXPECT_EQ(rule.seen[0], "http://example.test/caf\xC3\xA9");
    EXPECT_EQ(rule.seen[1], "http://example.test/\xD0\xB8\xD0\xB3\xD1\x80\xD1\x8B/\xE3\x82\xB2");
    EXPECT_EQ(rule.seen[2], "");
    sink->Release();
}

TEST(WinBrowserEventSink, NewWindowsAreRefusedAndTheirAddressFollowsTheRule)
{
    NavigationRule rule;
    rule.first = false;
    auto* sink = new WinBrowserEventSink(rule);

    // NewWindow2(ppDisp, Cancel)
    EventArguments second(2);
    second.Cancel(0);
    second.FireAt(*sink, DISPID_NEWWINDOW2);
    EXPECT_EQ(second.cancel, VARIANT_TRUE);
    EXPECT_TRUE(rule.seen.empty());

    // NewWindow3(ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl)
    EventArguments third(5);
    third.Cancel(3);
    third.Text(1, L"http://news.example/launcher.php");
    third.Text(0, L"http://news.example/popup");
    third.FireAt(*sink, DISPID_NEWWINDOW3);
    EXPECT_EQ(third.cancel, VARIANT_TRUE);
    EXPECT_EQ(rule.seen, std::vector<std::string>{"http://news.example/popup"});
    sink->Release();
}

// The control says nothing of gestures: a navigation counts as one when it
// comes within a second of the last click or key the control's windows got.
TEST(WinBrowserEventSink, ANavigationSoonAfterUserInputFollowsAGesture)
{
    NavigationRule rule;
    ULONGLONG now = 50000;
    auto* sink = new WinBrowserEventSink(rule, [&now] { return now; });

    BeforeNavigate2(*sink, L"http://news.example/before-any-input");
    sink->NoteUserInput();
    now += 400;
    BeforeNavigate2(*sink, L"http://news.example/clicked");
    now += WinBrowserEventSink::kGestureMilliseconds - 400;
    BeforeNavigate2(*sink, L"http://news.example/at-the-limit");
    now += 1;
    BeforeNavigate2(*sink, L"http://news.example/too-late");
    sink->NoteUserInput();
    EventArguments popup(5);
    popup.Cancel(3);
    popup.Text(0, L"http://news.example/popup");
    popup.FireAt(*sink, DISPID_NEWWINDOW3);

    EXPECT_EQ(rule.gestures, (std::vector<bool>{false, true, true, false, true}));
    sink->Release();
}

TEST(WinBrowserEventSink, ADetachedSinkNoLongerReachesThePanel)
{
    NavigationRule rule;
    auto* sink = new WinBrowserEventSink(rule);
    sink->Detach();
    EXPECT_EQ(BeforeNavigate2(*sink, L"http://news.example/"), VARIANT_FALSE);
    EXPECT_TRUE(rule.seen.empty());
    sink->Release();
}

// The control is shown once its own document has completed; the documents
// of its frames complete before it and name the frame instead.
TEST(WinBrowserEventSink, OnlyTheTopDocumentsCompletionIsReported)
{
    NavigationRule rule;
    auto* sink = new WinBrowserEventSink(rule);
    // Two COM objects of their own stand in for the control and a frame.
    auto* control = new WinBrowserEventSink(rule);
    auto* frame = new WinBrowserEventSink(rule);
    int completions = 0;
    sink->WhenTopDocumentCompletes(control, [&] { ++completions; });

    // DocumentComplete(pDisp, URL)
    auto complete = [&](IDispatch* which) {
        EventArguments arguments(2);
        arguments.Object(1, which);
        arguments.TextByReference(0, L"http://news.example/launcher.php");
        arguments.FireAt(*sink, DISPID_DOCUMENTCOMPLETE);
    };
    complete(frame);
    EXPECT_EQ(completions, 0) << "a frame's document";
    complete(nullptr);
    EXPECT_EQ(completions, 0) << "no object named";
    complete(control);
    EXPECT_EQ(completions, 1);
    complete(control);
    EXPECT_EQ(completions, 2) << "every later document of the control too";
    EventArguments shortList(1);
    shortList.FireAt(*sink, DISPID_DOCUMENTCOMPLETE);
    EXPECT_EQ(completions, 2);

    frame->Release();
    control->Release();
    sink->Release();
}

// NavigateError(pDisp, URL, TargetFrameName, StatusCode, Cancel): the
// control's own page not reached is reported once, its error page is
// cancelled, and the DocumentComplete that may still follow for it is no
// page that loaded; a frame's error, or the server's own HTTP answer, is not
// the panel's failure.
TEST(WinBrowserEventSink, OnlyTheTopPageNotReachedIsAFailure)
{
    NavigationRule rule;
    rule.first = false;
    auto* sink = new WinBrowserEventSink(rule);
    auto* control = new WinBrowserEventSink(rule);
    auto* frame = new WinBrowserEventSink(rule);
    int completions = 0, failures = 0;
    sink->WhenTopDocumentCompletes(control, [&] { ++completions; });
    sink->WhenTopPageFails([&] { ++failures; });

    auto navigateError = [&](IDispatch* which, long status) {
        EventArguments arguments(5);
        arguments.Object(4, which);
        arguments.TextByReference(3, L"http://127.0.0.1:9/news");
        arguments.TextByReference(2, L"");
        VARIANT code;
        ::VariantInit(&code);
        code.vt = VT_I4;
        code.lVal = status;
        EventArguments::Raw(arguments, 1) = code;
        arguments.Cancel(0);
        arguments.FireAt(*sink, DISPID_NAVIGATEERROR);
        return arguments.cancel;
    };
    auto complete = [&](IDispatch* which) {
        EventArguments arguments(2);
        arguments.Object(1, which);
        arguments.TextByReference(0, L"http://127.0.0.1:9/news");
        arguments.FireAt(*sink, DISPID_DOCUMENTCOMPLETE);
    };
    // BeforeNavigate2 of the control itself: a new navigation of its page.
    auto begin = [&] {
        EventArguments arguments(7);
        arguments.Object(6, control);
        arguments.TextByReference(5, L"http://127.0.0.1:9/news");
        arguments.Cancel(0);
        arguments.FireAt(*sink, DISPID_BEFORENAVIGATE2);
    };

    const long kResourceNotFound = static_cast<long>(0x800C0005);  // INET_E_RESOURCE_NOT_FOUND
    const long kCannotConnect = static_cast<long>(0x800C0004);     // INET_E_CANNOT_CONNECT
    const struct {
        const char* what;
        bool top;
        long status;
        int failures;
    } cases[] = {
        {"the page's host not found", true, kResourceNotFound, 1},
        {"the connection refused", true, kCannotConnect, 1},
        {"a frame that cannot connect", false, kCannotConnect, 0},
        {"the server's 404", true, 404, 0},
        {"the server's 500", true, 500, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        failures = completions = 0;
        rule.first = true;
        begin();
        const VARIANT_BOOL cancelled = navigateError(c.top ? control : frame, c.status);
        EXPECT_EQ(failures, c.failures);
        EXPECT_EQ(cancelled, c.failures ? VARIANT_TRUE : VARIANT_FALSE) << "the control's error page";
        complete(control);
        EXPECT_EQ(completions, c.failures ? 0 : 1) << "the failed navigation's own completion is no page";
    }
    // The next navigation that completes counts again.
    completions = 0;
    rule.first = true;
    begin();
    complete(control);
    EXPECT_EQ(completions, 1);

    frame->Release();
    control->Release();
    sink->Release();
}

TEST(WinBrowserEventSink, ShortArgumentListsAreIgnored)
{
    NavigationRule rule;
    auto* sink = new WinBrowserEventSink(rule);
    EventArguments arguments(2);
    arguments.Cancel(0);
    EXPECT_EQ(arguments.FireAt(*sink, DISPID_BEFORENAVIGATE2), S_OK);
    EXPECT_EQ(arguments.cancel, VARIANT_FALSE);
    EXPECT_TRUE(rule.seen.empty());
    sink->Release();
}

// A loopback HTTP server on its own thread that records the request line of
// every request and answers each with a small page.
class LocalServer {
public:
    LocalServer()
    {
        WSADATA data{};
        ::WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        int length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LocalServer()
    {
        stopping_ = true;
        ::closesocket(listener_);
        thread_.join();
        ::WSACleanup();
    }

    std::string Address(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void Serve()
    {
        while (!stopping_) {
            SOCKET client = ::accept(listener_, nullptr, nullptr);
            if (client == INVALID_SOCKET) return;
            char buffer[4096];
            const int received = ::recv(client, buffer, sizeof buffer - 1, 0);
            if (received > 0) {
                const std::string request(buffer, static_cast<std::size_t>(received));
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request.substr(0, request.find("\r\n")));
            }
            const char reply[] =
                "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 21\r\n\r\n<html>launcher</html>";
            ::send(client, reply, sizeof reply - 1, 0);
            ::closesocket(client);
        }
    }

    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

void PumpFor(platform::windows::WinWindowSystem& system, DWORD milliseconds)
{
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < milliseconds) {
        system.ProcessPendingMessages();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// The real main window, shown, with the real control in its news panel
// (where the launcher places it), reporting to `rule`.
struct HostedControl {
    explicit HostedControl(platform::BrowserEvents& rule)
    {
        system.Initialize();
        window = system.CreateMainWindow(806, 633, {pixels.data(), 806, 633}, windowEvents);
        window->ShowAt(0, 0);
        view = window->CreateBrowserView({3, 30, 803, 510}, rule);
        hosted = dynamic_cast<WinBrowserView*>(view.get());
    }

    platform::windows::WinWindowSystem system;
    platform::testing::IgnoredWindowEvents windowEvents;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(806 * 633, 0xFF000000);
    std::unique_ptr<platform::NativeWindow> window;
    std::unique_ptr<platform::BrowserView> view;  // destroyed before the window
    WinBrowserView* hosted = nullptr;
};

TEST(WinBrowserView, TheRealControlAsksBeforeEachNavigationAndNeverFetchesACancelledOne)
{
    LocalServer server;
    NavigationRule rule;
    HostedControl control(rule);
    auto& system = control.system;
    auto& window = control.window;
    auto& view = control.view;
    WinBrowserView* hosted = control.hosted;
    ASSERT_NE(hosted, nullptr);
    ASSERT_TRUE(hosted->Hosted()) << "the WebBrowser control could not be created";

    // The control's window lies where the panel belongs.
    HWND child = ::GetWindow(static_cast<platform::windows::WinMainWindow*>(window.get())->Handle(), GW_CHILD);
    ASSERT_NE(child, nullptr);
    RECT placed{};
    ::GetWindowRect(child, &placed);
    EXPECT_EQ(placed.right - placed.left, 800);
    EXPECT_EQ(placed.bottom - placed.top, 480);

    view->Navigate(server.Address("/launcher.php"));
    PumpFor(system, 1500);
    view->Navigate(server.Address("/cancelled"));
    PumpFor(system, 1500);

    const std::vector<std::string> expected = {server.Address("/launcher.php"), server.Address("/cancelled")};
    EXPECT_EQ(rule.seen, expected);
    for (const std::string& request : server.Requests()) EXPECT_EQ(request.find("/cancelled"), std::string::npos);
    view.reset();
    window.reset();
}

// A stand-in for the control's in-place active object: records the key
// messages offered to its TranslateAccelerator and takes them all.
class RecordingActiveObject : public IOleInPlaceActiveObject {
public:
    std::vector<UINT> offered;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleWindow) ||
            IsEqualIID(iid, IID_IOleInPlaceActiveObject)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetWindow(HWND*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message) override
    {
        offered.push_back(message->message);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
};

struct RecordedKeys : platform::testing::IgnoredWindowEvents {
    std::vector<int> keys;
    void HostKeyChar(char key) override { keys.push_back(static_cast<unsigned char>(key)); }
};

// Tab, Delete and Ctrl+C in the page's forms are the control's accelerators:
// a key message for a window of the panel goes to the control first while
// the page has the focus, and never while the launcher's own window has it.
TEST(WinBrowserView, KeysReachTheControlOnlyWhileThePageHasTheFocus)
{
    platform::windows::WinWindowSystem system;
    system.Initialize();
    RecordedKeys keys;
    std::vector<std::uint32_t> pixels(806 * 633, 0xFF000000);
    auto window = system.CreateMainWindow(806, 633, {pixels.data(), 806, 633}, keys);
    window->ShowAt(0, 0);
    HWND main = static_cast<platform::windows::WinMainWindow*>(window.get())->Handle();
    HWND panel = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 3, 30, 800, 480, main, nullptr, nullptr,
                                   nullptr);
    HWND page = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 800, 480, panel, nullptr, nullptr,
                                  nullptr);
    RecordingActiveObject control;

    struct Case {
        const char* what;
        HWND focus;
        HWND target;
        UINT message;
        WPARAM key;
        bool offered;
    } cases[] = {
        {"Tab in the page", page, page, WM_KEYDOWN, VK_TAB, true},
        {"Delete in the page", page, page, WM_KEYDOWN, VK_DELETE, true},
        {"the character of Ctrl+C", page, page, WM_CHAR, 3, true},
        {"a key's release", page, page, WM_KEYUP, VK_TAB, true},
        {"a click in the page is no key", page, page, WM_LBUTTONDOWN, 0, false},
        {"Esc on the launcher's window", main, main, WM_KEYDOWN, VK_ESCAPE, false},
        {"a key for the page while the launcher has the focus", main, page, WM_KEYDOWN, VK_TAB, false},
    };
    for (const Case& c : cases) {
        control.offered.clear();
        ::SetFocus(c.focus);
        ASSERT_EQ(::GetFocus(), c.focus) << c.what;
        MSG message{c.target, c.message, c.key, 0, 0, {0, 0}};
        EXPECT_EQ(WinBrowserView::OfferKeyToControl(message, panel, &control), c.offered) << c.what;
        EXPECT_EQ(control.offered.size(), c.offered ? 1u : 0u) << c.what;
    }
    ::SetFocus(page);
    MSG tab{page, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_FALSE(WinBrowserView::OfferKeyToControl(tab, panel, nullptr)) << "no control hosted";

    // Esc typed on the launcher's own window comes through the loop to the
    // form, which closes the launcher on it.
    ::SetFocus(main);
    ::PostMessageA(main, WM_CHAR, 27, 0);
    system.ProcessPendingMessages();
    EXPECT_EQ(keys.keys, std::vector<int>{27});
    ::DestroyWindow(panel);
    window.reset();
}

// Until its first document has completed the control shows a white page:
// it stays hidden over the dark panel until then.
TEST(WinBrowserView, TheControlIsHiddenOverTheDarkPanelUntilItsDocumentCompletes)
{
    NavigationRule rule;
    HostedControl control(rule);
    auto& system = control.system;
    auto& window = control.window;
    auto& view = control.view;
    WinBrowserView* hosted = control.hosted;
    ASSERT_NE(hosted, nullptr);
    ASSERT_TRUE(hosted->Hosted()) << "the WebBrowser control could not be created";
    ASSERT_NE(hosted->ControlWindow(), nullptr);
    auto shown = [](HWND w) { return (::GetWindowLongPtrA(w, GWL_STYLE) & WS_VISIBLE) != 0; };

    PumpFor(system, 300);
    EXPECT_TRUE(shown(hosted->Panel()));
    EXPECT_FALSE(shown(hosted->ControlWindow())) << "shown before any document";
    // The panel paints the empty panel's colour where the control would be.
    HDC dc = ::GetDC(hosted->Panel());
    EXPECT_EQ(::GetPixel(dc, 10, 10), RGB(15, 13, 10));
    ::ReleaseDC(hosted->Panel(), dc);

    hosted->TopDocumentCompleted();
    EXPECT_TRUE(shown(hosted->ControlWindow()));
    view.reset();
    window.reset();
}

// A launcher page that cannot be reached: the control reports NavigateError
// (its error page cancelled), the panel hides with the control, so that the
// main window's note shows in its place, and the control stays hidden; a page
// that loads afterwards brings both back.
TEST(WinBrowserView, AnUnreachablePageHidesThePanelUntilAPageLoads)
{
    NavigationRule rule;
    HostedControl control(rule);
    auto& system = control.system;
    auto& window = control.window;
    auto& view = control.view;
    WinBrowserView* hosted = control.hosted;
    ASSERT_NE(hosted, nullptr);
    ASSERT_TRUE(hosted->Hosted()) << "the WebBrowser control could not be created";
    auto shown = [](HWND w) { return (::GetWindowLongPtrA(w, GWL_STYLE) & WS_VISIBLE) != 0; };

    auto waitFor = [&](const int& counter, int value) {
        const DWORD start = ::GetTickCount();
        while (counter < value && ::GetTickCount() - start < 10000) PumpFor(system, 50);
    };
    // A port that was just free: the connection is refused.
    int closedPort = 0;
    {
        LocalServer probe;
        closedPort = std::stoi(probe.Address("").substr(std::string("http://127.0.0.1:").size()));
    }
    view->Navigate("http://127.0.0.1:" + std::to_string(closedPort) + "/news");
    waitFor(rule.failed, 1);
    PumpFor(system, 300);  // what the control may still do after its error
    EXPECT_EQ(rule.failed, 1) << "the control reported no failure of its page";
    EXPECT_EQ(rule.loaded, 0) << "no page loaded: no error page of the control either";
    EXPECT_FALSE(shown(hosted->Panel())) << "the panel steps aside for the window's note";
    EXPECT_FALSE(shown(hosted->ControlWindow()));

    // The next document that completes brings both back. (Debian's Wine,
    // without its Gecko engine, completes no document of a web page; the
    // control's completion is played here, as the sink reports it.)
    hosted->TopDocumentCompleted();
    EXPECT_EQ(rule.loaded, 1);
    EXPECT_TRUE(shown(hosted->Panel()));
    EXPECT_TRUE(shown(hosted->ControlWindow()));
    view.reset();
    window.reset();
}

// The engine mode goes under the user's FEATURE_BROWSER_EMULATION key, named
// after the program, and is put right when it holds another mode.
TEST(WinBrowserView, TheNewestEngineModeIsWrittenForTheProgram)
{
    const char* key = "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
    const char* name = "TolvendrikEmulationProbe.exe";
    auto read = [&]() -> DWORD {
        DWORD value = 0, size = sizeof value;
        if (::RegGetValueA(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
            return 0;
        return value;
    };
    WinBrowserView::SelectNewestEngineMode(name);
    EXPECT_EQ(read(), 11000u);
    const DWORD older = 7000;
    ::RegSetKeyValueA(HKEY_CURRENT_USER, key, name, REG_DWORD, &older, sizeof older);
    WinBrowserView::SelectNewestEngineMode(name);
    EXPECT_EQ(read(), 11000u) << "another mode is replaced";
    ::RegDeleteKeyValueA(HKEY_CURRENT_USER, key, name);
}

}  // namespace
