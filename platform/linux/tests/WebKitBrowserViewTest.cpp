// The WebKitGTK browser view against a page server on 127.0.0.1: which
// navigations it puts to its events, what a cancel does, and how it copes
// with redirects, new windows and pages that cannot be loaded.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/GtkDesktopTheme.h"
#include "platform/linux/WebKitBrowserView.h"

namespace {

// --- An X display for the view ------------------------------------------

// Starts a private Xvfb when the test runs without a display, so that the
// tests run alike from a desktop session, a terminal or CTest.
class PrivateDisplay {
public:
    PrivateDisplay()
    {
        const char* display = std::getenv("DISPLAY");
        if (display != nullptr && *display != '\0') return;
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    ~PrivateDisplay()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

private:
    pid_t pid_ = -1;
};

// --- Main loop helpers ----------------------------------------------------

// Runs the GTK main loop until `done` or the time limit (a safety net
// against a hang, not a measure of speed).
bool RunUntil(const std::function<bool()>& done, guint limitMs = 15000)
{
    bool expired = false;
    guint timer = g_timeout_add(
        limitMs,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &expired);
    while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
    if (!expired) g_source_remove(timer);
    return done();
}

// --- A page server ----------------------------------------------------------

struct Page {
    std::string body;
    std::string type = "text/html";
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
};

Page Html(std::string body)
{
    Page page;
    page.body = std::move(body);
    return page;
}

Page Resource(std::string body, std::string type)
{
    Page page;
    page.body = std::move(body);
    page.type = std::move(type);
    return page;
}

Page Redirect(int status, std::string location)
{
    Page page;
    page.status = status;
    page.headers.emplace_back("Location", std::move(location));
    return page;
}

class PageServer {
public:
    PageServer()
    {
        server_ = soup_server_new(nullptr, nullptr);
        soup_server_add_handler(server_, nullptr, &PageServer::Serve, this, nullptr);
        GError* error = nullptr;
        soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
        if (error != nullptr) {
            ADD_FAILURE() << "page server: " << error->message;
            g_error_free(error);
            return;
        }
        GSList* uris = soup_server_get_uris(server_);
        port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    }
    ~PageServer() { g_object_unref(server_); }
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    void Add(const std::string& path, Page page) { pages_[path] = std::move(page); }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Every request, as path and query.
    const std::vector<std::string>& Requests() const { return requests_; }
    bool WasRequested(const std::string& pathAndQuery) const
    {
        return std::find(requests_.begin(), requests_.end(), pathAndQuery) != requests_.end();
    }

private:
    static void Serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self)
    {
        auto* server = static_cast<PageServer*>(self);
        std::string requested = path;
        const char* query = g_uri_get_query(soup_server_message_get_uri(message));
        if (query != nullptr) requested += std::string("?") + query;
        server->requests_.push_back(requested);

        auto found = server->pages_.find(path);
        if (found == server->pages_.end()) {
            soup_server_message_set_status(message, 404, nullptr);
            return;
        }
        const Page& page = found->second;
        soup_server_message_set_status(message, page.status, nullptr);
        for (const auto& [name, value] : page.headers)
            soup_message_headers_replace(soup_server_message_get_response_headers(message), name.c_str(),
                                         value.c_str());
        soup_server_message_set_response(message, page.type.c_str(), SOUP_MEMORY_COPY, page.body.data(),
                                         page.body.size());
    }

    SoupServer* server_ = nullptr;
    guint port_ = 0;
    std::map<std::string, Page> pages_;
    std::vector<std::string> requests_;
};

// --- The events -------------------------------------------------------------

// Lets the first navigation through and cancels every later one, as the
// news panel does, and records every address it is asked about.
class RecordingEvents : public platform::BrowserEvents {
public:
    bool BrowserBeforeNavigate(const std::string& url, bool) override
    {
        asked.push_back(url);
        return asked.size() > 1;
    }
    void BrowserUserInput() override {}
    void BrowserPageLoaded() override { ++loaded; }
    void BrowserPageFailed() override { ++failed; }
    std::vector<std::string> asked;
    int loaded = 0;
    int failed = 0;
};

// --- The fixture ------------------------------------------------------------

class WebKitViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window_), 806, 633);
        fixed_ = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(window_), fixed_);
        gtk_widget_show_all(window_);
        browser_ = platform::linux_gtk::CreateWebKitView(GTK_FIXED(fixed_), {3, 30, 803, 510}, events_, false);
        // The engine's view is made once the window is on screen.
        ASSERT_TRUE(RunUntil([&] { return FindView() != nullptr; }));
        view_ = FindView();
        g_signal_connect(view_, "load-changed", G_CALLBACK(&WebKitViewTest::LoadChanged), this);
    }

    void TearDown() override
    {
        browser_.reset();
        if (window_ != nullptr) gtk_widget_destroy(window_);
    }

    WebKitWebView* FindView() const
    {
        GList* children = gtk_container_get_children(GTK_CONTAINER(fixed_));
        WebKitWebView* view = nullptr;
        for (GList* child = children; child != nullptr; child = child->next) {
            if (WEBKIT_IS_WEB_VIEW(child->data)) view = WEBKIT_WEB_VIEW(child->data);
        }
        g_list_free(children);
        return view;
    }

    static void LoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self)
    {
        if (event == WEBKIT_LOAD_FINISHED) ++static_cast<WebKitViewTest*>(self)->loadsFinished_;
    }

    // Navigates the view to `url` and waits until that load has finished and
    // nothing else loads (a failed load may bring a page of its own).
    void Open(const std::string& url)
    {
        int before = loadsFinished_;
        browser_->Navigate(url);
        ASSERT_TRUE(RunUntil([&] { return loadsFinished_ > before && !webkit_web_view_is_loading(view_); }))
            << "the load of " << url << " did not end";
    }

    // Runs a script in the page and returns its result as text.
    std::string Script(const std::string& script)
    {
        struct Result {
            bool done = false;
            std::string text;
        } result;
        webkit_web_view_evaluate_javascript(
            view_, script.c_str(), -1, nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* async, gpointer data) {
                auto* result = static_cast<Result*>(data);
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), async, &error);
                if (value != nullptr) {
                    char* text = jsc_value_to_string(value);
                    result->text = text != nullptr ? text : "";
                    g_free(text);
                    g_object_unref(value);
                } else {
                    result->text = std::string("error: ") + (error != nullptr ? error->message : "?");
                    g_clear_error(&error);
                }
                result->done = true;
            },
            &result);
        RunUntil([&] { return result.done; });
        return result.text;
    }

    // Waits until the view has asked about `count` navigations in all, then
    // lets a script run once more in the page, so that anything the page was
    // still doing has reached the view.
    void WaitForAsked(std::size_t count)
    {
        RunUntil([&] { return events_.asked.size() >= count; });
        Script("0");
    }

    std::string CurrentAddress() const
    {
        const char* uri = webkit_web_view_get_uri(view_);
        return uri != nullptr ? uri : "";
    }

    PageServer server_;
    RecordingEvents events_;
    GtkWidget* window_ = nullptr;
    GtkWidget* fixed_ = nullptr;
    std::unique_ptr<platform::BrowserView> browser_;
    WebKitWebView* view_ = nullptr;
    int loadsFinished_ = 0;
};

// --- The launcher page --------------------------------------------------------

// The engine's view is not made while the window opens: the window shows
// first, and a navigation asked for meanwhile is carried out once the view
// exists.
TEST(WebKitViewStart, TheViewIsMadeOnceTheWindowIsOnScreen)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), fixed);
    RecordingEvents events;
    auto countViews = [&] {
        GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
        int views = 0;
        for (GList* child = children; child != nullptr; child = child->next)
            views += WEBKIT_IS_WEB_VIEW(child->data) ? 1 : 0;
        g_list_free(children);
        return views;
    };

    auto browser = platform::linux_gtk::CreateWebKitView(GTK_FIXED(fixed), {3, 30, 803, 510}, events, false);
    browser->Navigate("about:blank");
    RunUntil([] { return !gtk_events_pending(); });
    EXPECT_EQ(countViews(), 0) << "no view before the window is shown";
    GtkWidget* button = GTK_WIDGET(g_object_ref_sink(gtk_button_new_with_label("OK")));
    GtkStyleContext* style = gtk_widget_get_style_context(button);
    GtkBorder padding{};
    gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
    EXPECT_EQ(padding.left, 0) << "the desktop's theme was parsed before the window showed";

    gtk_widget_show_all(window);
    ASSERT_TRUE(RunUntil([&] { return countViews() == 1; }));
    EXPECT_TRUE(gtk_widget_get_mapped(window));
    // The page's menus and tooltips are GTK's own: the desktop's theme is in
    // effect by the time the view exists.
    gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
    EXPECT_GT(padding.left, 0);
    g_object_unref(button);
    ASSERT_TRUE(RunUntil([&] { return !events.asked.empty(); }));
    EXPECT_EQ(events.asked, std::vector<std::string>{"about:blank"}) << "the waiting navigation is carried out";

    browser.reset();
    EXPECT_EQ(countViews(), 0);
    gtk_widget_destroy(window);
}

// The engine's GPU compositing is off unless asked for; the view made once
// the window shows carries the choice.
TEST(WebKitViewStart, TheViewCompositesOnTheGpuOnlyWhenAskedTo)
{
    const struct {
        bool compositing;
        WebKitHardwareAccelerationPolicy policy;
    } cases[] = {{false, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER},
                 {true, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS}};
    for (const auto& c : cases) {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWidget* fixed = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(window), fixed);
        RecordingEvents events;
        auto browser = platform::linux_gtk::CreateWebKitView(GTK_FIXED(fixed), {3, 30, 803, 510}, events,
                                                             c.compositing);
        gtk_widget_show_all(window);
        WebKitWebView* view = nullptr;
        ASSERT_TRUE(RunUntil([&] {
            GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
            for (GList* child = children; child != nullptr; child = child->next)
                if (WEBKIT_IS_WEB_VIEW(child->data)) view = WEBKIT_WEB_VIEW(child->data);
            g_list_free(children);
            return view != nullptr;
        }));
        EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(view)), c.policy)
            << "compositing " << c.compositing;
        browser.reset();
        gtk_widget_destroy(window);
    }
}

// A view given up before its window was ever shown leaves nothing behind.
TEST(WebKitViewStart, AViewGivenUpBeforeTheWindowShowsIsNeverMade)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), fixed);
    RecordingEvents events;
    auto browser = platform::linux_gtk::CreateWebKitView(GTK_FIXED(fixed), {3, 30, 803, 510}, events, false);
    browser->Navigate("about:blank");
    browser.reset();
    gtk_widget_show_all(window);
    RunUntil([] { return !gtk_events_pending(); }, 1000);
    GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
    EXPECT_EQ(children, nullptr);
    g_list_free(children);
    EXPECT_TRUE(events.asked.empty());
    gtk_widget_destroy(window);
}

TEST_F(WebKitViewTest, TheFirstNavigationLoadsThePageAndItsResourcesWithoutAskingForThem)
{
    server_.Add("/news", Html(R"html(<html><head><link rel="stylesheet" href="/style.css">
        <script src="/script.js"></script></head>
        <body><img src="/picture.png"><h1>News</h1></body></html>)html"));
    server_.Add("/style.css", Resource("h1 { color: red }", "text/css"));
    server_.Add("/script.js", Resource("document.title = 'scripted';", "application/javascript"));
    server_.Add("/picture.png", Resource("not really a picture", "image/png"));

    Open(server_.Url("/news"));

    EXPECT_EQ(events_.asked, std::vector<std::string>{server_.Url("/news")});
    for (const char* resource : {"/style.css", "/script.js", "/picture.png"})
        EXPECT_TRUE(server_.WasRequested(resource)) << resource;
    EXPECT_EQ(Script("document.title"), "scripted");
    EXPECT_EQ(CurrentAddress(), server_.Url("/news"));
    EXPECT_EQ(events_.loaded, 1);
    EXPECT_EQ(events_.failed, 0);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(view_)));
}

TEST_F(WebKitViewTest, AServerRedirectContinuesTheNavigationWithoutAskingAgain)
{
    server_.Add("/news", Redirect(301, "/news/"));
    server_.Add("/news/", Html("<html><head><title>arrived</title></head><body>News</body></html>"));

    Open(server_.Url("/news"));

    EXPECT_EQ(events_.asked, std::vector<std::string>{server_.Url("/news")});
    EXPECT_EQ(CurrentAddress(), server_.Url("/news/"));
    EXPECT_EQ(Script("document.title"), "arrived");
}

// --- Later navigations --------------------------------------------------------

struct LaterNavigation {
    const char* name;
    const char* body;    // the launcher page's body
    const char* action;  // a script run once the page has loaded ("" for none)
    // The addresses the view asks about after the page's own; "SERVER"
    // stands for the page server's host and port.
    std::vector<std::string> asked;
};

std::ostream& operator<<(std::ostream& out, const LaterNavigation& c) { return out << c.name; }

class LaterNavigationTest : public WebKitViewTest, public ::testing::WithParamInterface<LaterNavigation> {
protected:
    std::string WithServer(std::string text) const
    {
        const std::string host = server_.Url("").substr(std::string("http://").size());
        for (auto at = text.find("SERVER"); at != std::string::npos; at = text.find("SERVER", at))
            text.replace(at, 6, host);
        return text;
    }
};

TEST_P(LaterNavigationTest, IsAskedAboutOnceAndCancelledWhenTheEventsSaySo)
{
    const LaterNavigation& c = GetParam();
    server_.Add("/news", Html(WithServer(std::string("<html><body>") + c.body + "</body></html>")));
    server_.Add("/target", Html("<html><body>target</body></html>"));
    std::vector<std::string> expected{server_.Url("/news")};
    for (const std::string& address : c.asked) expected.push_back(WithServer(address));

    Open(server_.Url("/news"));
    if (*c.action != '\0') Script(c.action);
    WaitForAsked(expected.size());

    EXPECT_EQ(events_.asked, expected);
    EXPECT_EQ(CurrentAddress(), server_.Url("/news"));
    EXPECT_EQ(Script("document.body.firstChild ? 'page' : 'empty'"), "page");
    EXPECT_EQ(server_.Requests(), std::vector<std::string>{"/news"}) << "a cancelled navigation reached the server";
}

INSTANTIATE_TEST_SUITE_P(
    Causes, LaterNavigationTest,
    ::testing::Values(
        LaterNavigation{"Link",
                        R"html(<a id="go" href="/target">go</a>)html",
                        "document.getElementById('go').click()",
                        {"http://SERVER/target"}},
        LaterNavigation{"FormGet",
                        R"html(<form id="f" action="/target"><input name="q" value="x y"></form>)html",
                        "document.getElementById('f').submit()",
                        {"http://SERVER/target?q=x+y"}},
        LaterNavigation{"FormPost",
                        R"html(<form id="f" method="post" action="/target"><input name="q"></form>)html",
                        "document.getElementById('f').submit()",
                        {"http://SERVER/target"}},
        LaterNavigation{
            "ScriptRedirect", "<p>page</p><script>location.href = '/target';</script>", "", {"http://SERVER/target"}},
        LaterNavigation{"MetaRefresh",
                        R"html(<meta http-equiv="refresh" content="0; url=/target"><p>page</p>)html",
                        "",
                        {"http://SERVER/target"}},
        LaterNavigation{"InlineFrameLoad", R"html(<iframe src="/target"></iframe>)html", "", {"http://SERVER/target"}},
        LaterNavigation{"InlineFrameLaterNavigation",
                        R"html(<iframe id="f" src="/first"></iframe>)html",
                        "document.getElementById('f').src = '/target'",
                        {"http://SERVER/first", "http://SERVER/target"}},
        // Even an inline frame without an address has a first load.
        LaterNavigation{"EmptyInlineFrame", R"html(<iframe></iframe>)html", "", {"about:blank"}},
        LaterNavigation{"NewWindowLink",
                        R"html(<a id="go" href="/target" target="_blank">go</a>)html",
                        "document.getElementById('go').click()",
                        {"http://SERVER/target"}},
        LaterNavigation{"WindowOpenFromClick",
                        R"html(<button id="b" onclick="window.open('/target')">b</button>)html",
                        "document.getElementById('b').click()",
                        {"http://SERVER/target"}},
        LaterNavigation{"DownloadLink",
                        R"html(<a id="go" href="/target" download="news.html">go</a>)html",
                        "document.getElementById('go').click()",
                        {"http://SERVER/target"}},
        LaterNavigation{"MailLink",
                        R"html(<a id="go" href="mailto:news@example.com">mail</a>)html",
                        "document.getElementById('go').click()",
                        {"mailto:news@example.com"}},
        // The engine writes the scheme in small letters; the address stays whole.
        LaterNavigation{"CapitalScheme",
                        R"html(<a id="go" href="HTTP://SERVER/Target?A=B">go</a>)html",
                        "document.getElementById('go').click()",
                        {"http://SERVER/Target?A=B"}}),
    [](const ::testing::TestParamInfo<LaterNavigation>& info) { return std::string(info.param.name); });

// Scripts that are not navigations, and pop-ups the engine blocks, ask
// nothing. Each page ends by navigating to a marker address, which shows that
// everything before it has been dealt with.
TEST_F(WebKitViewTest, ScriptLinksAndBlockedPopupsAskNothing)
{
    server_.Add("/news", Html(R"html(<html><body>
        <a id="js" href="javascript:document.title = 'ran'">script link</a>
        <script>window.open('/target');</script></body></html>)html"));

    Open(server_.Url("/news"));
    Script("document.getElementById('js').click()");
    RunUntil([&] { return Script("document.title") == "ran"; });
    Script("location.href = '/marker'");
    WaitForAsked(2);

    EXPECT_EQ(events_.asked, (std::vector<std::string>{server_.Url("/news"), server_.Url("/marker")}));
    EXPECT_FALSE(server_.WasRequested("/target"));
}

// The windows on screen (GTK keeps hidden ones of its own, such as tooltips).
int VisibleWindows()
{
    GList* windows = gtk_window_list_toplevels();
    int visible = 0;
    for (GList* window = windows; window != nullptr; window = window->next)
        visible += gtk_widget_get_visible(GTK_WIDGET(window->data)) ? 1 : 0;
    g_list_free(windows);
    return visible;
}

TEST_F(WebKitViewTest, NewWindowRequestsOpenNoWindow)
{
    server_.Add("/news", Html(R"html(<html><body><a id="go" href="/target" target="_blank">go</a>
        <button id="b" onclick="window.open('/target', 'named', 'width=300')">b</button></body></html>)html"));

    Open(server_.Url("/news"));
    const int windowsBefore = VisibleWindows();
    Script("document.getElementById('go').click()");
    Script("document.getElementById('b').click()");
    WaitForAsked(3);
    RunUntil([] { return !gtk_events_pending(); });

    EXPECT_EQ(VisibleWindows(), windowsBefore);
    EXPECT_EQ(events_.asked.size(), 3u);
    EXPECT_EQ(CurrentAddress(), server_.Url("/news"));
    EXPECT_FALSE(server_.WasRequested("/target"));
}

// --- Pages that cannot be shown -------------------------------------------------

// A port of 127.0.0.1 that nobody listens on: one the system just handed
// out and took back. (WebKit refuses well-known ports such as 9 before it
// tries to connect, which would not test a refused connection.)
std::string FreePort()
{
    GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* any = g_inet_socket_address_new(loopback, 0);
    g_socket_bind(socket, any, FALSE, nullptr);
    GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
    const guint16 port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
    g_object_unref(any);
    g_object_unref(loopback);
    g_object_unref(socket);
    return std::to_string(port);
}

struct Unreachable {
    const char* name;
    std::string (*address)(const PageServer&);
    // Whether the page counts as not reached: the view steps aside for the
    // window's note. An answer the view may not show is no failure of the
    // page's address: the panel stays as it was.
    bool failed = true;
};

std::ostream& operator<<(std::ostream& out, const Unreachable& c) { return out << c.name; }

class UnreachablePageTest : public WebKitViewTest, public ::testing::WithParamInterface<Unreachable> {};

TEST_P(UnreachablePageTest, ShowsNoErrorPageAndStepsAsideForTheWindowsNote)
{
    server_.Add("/archive.zip", Resource("PK not really a zip", "application/octet-stream"));
    server_.Add("/news", Html("<html><body>News</body></html>"));
    const std::string address = GetParam().address(server_);

    Open(address);

    EXPECT_EQ(events_.asked, std::vector<std::string>{address});
    // WebKit's own error page would be a document with text in it.
    EXPECT_EQ(Script("document.body ? document.body.innerText : ''"), "");
    EXPECT_EQ(events_.failed, GetParam().failed ? 1 : 0);
    EXPECT_EQ(events_.loaded, 0);
    EXPECT_EQ(gtk_widget_get_visible(GTK_WIDGET(view_)), !GetParam().failed)
        << "the view (with the empty panel beneath it) steps aside only for a page not reached";

    // The next page that loads takes the view's place back.
    events_.asked.clear();  // the launcher asks for its page again, which passes
    Open(server_.Url("/news"));
    EXPECT_EQ(events_.loaded, 1);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(view_)));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, UnreachablePageTest,
    ::testing::Values(
        Unreachable{"RefusedConnection", [](const PageServer&) { return "http://127.0.0.1:" + FreePort() + "/news"; }},
        Unreachable{"MissingFile",
                    [](const PageServer&) { return std::string("file:///nonexistent/launcher/page.html"); }},
        Unreachable{"UnknownHost", [](const PageServer&) { return std::string("http://launcher.invalid/"); }},
        Unreachable{"UnshowableAnswer", [](const PageServer& server) { return server.Url("/archive.zip"); }, false}),
    [](const ::testing::TestParamInfo<Unreachable>& info) { return std::string(info.param.name); });

// Whatever the launcher page's server answers, nothing is saved to disk.
TEST_F(WebKitViewTest, NoAnswerIsDownloaded)
{
    const std::pair<std::string, std::string> attachment{"Content-Disposition", "attachment; filename=news.html"};
    server_.Add("/archive.zip", Resource("PK not really a zip", "application/octet-stream"));
    Page attachedPage = Html("<html><body>News</body></html>");
    attachedPage.headers.push_back(attachment);
    server_.Add("/attached.html", attachedPage);
    Page attachedArchive = Resource("PK not really a zip", "application/zip");
    attachedArchive.headers.push_back(attachment);
    server_.Add("/attached.zip", attachedArchive);
    int downloads = 0;
    WebKitWebContext* context = webkit_web_view_get_context(view_);
    g_signal_connect_swapped(context, "download-started", G_CALLBACK(+[](int* count) { ++*count; }), &downloads);

    for (const char* path : {"/archive.zip", "/attached.html", "/attached.zip"}) {
        Open(server_.Url(path));
        EXPECT_EQ(downloads, 0) << path;
        events_.asked.clear();  // each address is the view's first navigation
    }
    g_signal_handlers_disconnect_by_data(context, &downloads);
}

// Downloads that start without a navigation (the context menu's "save"
// entries) are stopped before anything is written.
TEST_F(WebKitViewTest, ADownloadStartedInTheViewIsCancelled)
{
    server_.Add("/news", Html("<html><body>News</body></html>"));
    server_.Add("/archive.zip", Resource("PK not really a zip", "application/zip"));
    Open(server_.Url("/news"));
    struct Outcome {
        bool ended = false;
        bool cancelled = false;
        bool fileCreated = false;
    } outcome;

    WebKitDownload* download = webkit_web_view_download_uri(view_, server_.Url("/archive.zip").c_str());
    g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, Outcome* o) {
                         o->cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                                                        WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
                     }),
                     &outcome);
    g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload*, Outcome* o) { o->ended = true; }), &outcome);
    g_signal_connect(download, "created-destination",
                     G_CALLBACK(+[](WebKitDownload*, const char*, Outcome* o) { o->fileCreated = true; }), &outcome);
    // Should the download go on after all, it goes to a folder of the test's.
    gchar* folder = g_dir_make_tmp("tolv-download-XXXXXX", nullptr);
    const std::string destination = std::string(folder) + "/archive.zip";
    g_signal_connect(download, "decide-destination", G_CALLBACK(+[](WebKitDownload* d, const char*, gpointer file) {
                         webkit_download_set_destination(d, static_cast<const std::string*>(file)->c_str());
                         return TRUE;
                     }),
                     const_cast<std::string*>(&destination));
    RunUntil([&] { return outcome.ended; });

    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.fileCreated) << "a file was created for the download";
    g_object_unref(download);
    g_remove(destination.c_str());
    g_rmdir(folder);
    g_free(folder);
}

// --- Lifetime -----------------------------------------------------------------

TEST_F(WebKitViewTest, TheViewMayOutliveItsWindow)
{
    server_.Add("/news", Html("<html><body>News</body></html>"));
    Open(server_.Url("/news"));

    gtk_widget_destroy(window_);
    window_ = nullptr;
    browser_.reset();
}

TEST_F(WebKitViewTest, DestroyingTheViewRemovesItFromTheWindow)
{
    browser_.reset();

    EXPECT_EQ(FindView(), nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    PrivateDisplay display;
    // No WEBKIT_DISABLE_COMPOSITING_MODE: the views paint without GPU
    // compositing by their own setting, which the tests are to see.
    // GTK starts as in the launcher, on the empty theme.
    platform::linux_gtk::StartWithEmptyTheme();
    const bool opened = gtk_init_check(&argc, &argv);
    platform::linux_gtk::SettleStartTheme();
    if (!opened) {
        fprintf(stderr, "no X display could be had\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
