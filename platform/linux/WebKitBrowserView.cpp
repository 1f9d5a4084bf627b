#include "platform/linux/WebKitBrowserView.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include "platform/common/EmptyPanelColour.h"
#include "platform/linux/GtkDesktopTheme.h"
#include "platform/linux/WebKitLibrary.h"

namespace platform::linux_gtk {

namespace {

// Owns one reference to a GObject.
template <class T>
class GObjectRef {
public:
    GObjectRef() = default;
    explicit GObjectRef(T* object) : object_(object) {}
    ~GObjectRef()
    {
        if (object_ != nullptr) g_object_unref(object_);
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;

    T* get() const { return object_; }

private:
    T* object_ = nullptr;
};

// The background the view shows until a page has arrived, and keeps when the
// page cannot be loaded (platform/common/EmptyPanelColour.h). Whole steps of
// 1/255, so that the engine and cairo round it alike.
constexpr GdkRGBA kEmptyPanelColour{platform::kEmptyPanelColour.red / 255.0, platform::kEmptyPanelColour.green / 255.0,
                                    platform::kEmptyPanelColour.blue / 255.0, 1.0};
// Pages that set no background of their own expect white beneath them.
constexpr GdkRGBA kPageDefaultColour{1.0, 1.0, 1.0, 1.0};

const char* RequestAddress(const WebKitCalls& webkit, WebKitNavigationAction* action)
{
    WebKitURIRequest* request = webkit.webkit_navigation_action_get_request(action);
    const char* uri = request != nullptr ? webkit.webkit_uri_request_get_uri(request) : nullptr;
    return uri != nullptr ? uri : "";
}

class WebKitBrowserView final : public platform::BrowserView {
public:
    // `emptyPanel`, the widget beneath the view that shows the empty
    // panel's colour, steps aside with the view when the page cannot be
    // reached.
    WebKitBrowserView(const WebKitCalls& webkit, GtkFixed* container, const platform::Rect& bounds,
                      platform::BrowserEvents& events, bool compositing, GtkWidget* emptyPanel);
    ~WebKitBrowserView() override;

    WebKitBrowserView(const WebKitBrowserView&) = delete;
    WebKitBrowserView& operator=(const WebKitBrowserView&) = delete;

    void Navigate(const std::string& url) override;

private:
    static gboolean DecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
    static GtkWidget* Create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
    static void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean LoadFailed(WebKitWebView* view, WebKitLoadEvent event, const gchar* uri, GError* error,
                               gpointer self);
    static void DownloadStarted(WebKitWebContext* context, WebKitDownload* download, gpointer self);
    static gboolean UserInput(GtkWidget* view, GdkEvent* event, gpointer self);

    void DecideNavigation(WebKitPolicyDecision* decision);
    void DecideNewWindow(WebKitPolicyDecision* decision);
    void DecideResponse(WebKitPolicyDecision* decision);
    WebKitWebView* View() const { return reinterpret_cast<WebKitWebView*>(view_.get()); }

    void SetShown(bool shown);

    const WebKitCalls& webkit_;
    platform::BrowserEvents& events_;
    GObjectRef<WebKitWebContext> context_;
    GObjectRef<GtkWidget> view_;
    GObjectRef<GtkWidget> emptyPanel_;
};

// A context of its own that keeps cookies, caches and storage in memory
// only: the launcher leaves nothing behind between runs.
WebKitWebContext* NewEphemeralContext(const WebKitCalls& webkit)
{
    WebKitWebContext* context = webkit.webkit_web_context_new_ephemeral();
    // One page, shown once: a memory cache for back and forward is wasted.
    webkit.webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

WebKitBrowserView::WebKitBrowserView(const WebKitCalls& webkit, GtkFixed* container, const platform::Rect& bounds,
                                     platform::BrowserEvents& events, bool compositing, GtkWidget* emptyPanel)
    : webkit_(webkit),
      events_(events),
      context_(NewEphemeralContext(webkit)),
      view_(GTK_WIDGET(g_object_ref_sink(webkit.webkit_web_view_new_with_context(context_.get())))),
      emptyPanel_(GTK_WIDGET(g_object_ref(emptyPanel)))
{
    GtkWidget* view = view_.get();

    WebKitSettings* settings = webkit.webkit_web_view_get_settings(View());
    // Scripts may still open windows from a click (those are handed on like
    // links); pop-ups without one stay blocked.
    webkit.webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // The engine's GPU compositing leaves the view blank with a range of
    // drivers and compositors, and its GL contexts cost much of the tree's
    // memory; a static page gains nothing from it. The engine still honours
    // the policy (and it is set before the first load, when it is cheapest).
    webkit.webkit_settings_set_hardware_acceleration_policy(
        settings, compositing ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit.webkit_web_view_set_background_color(View(), &kEmptyPanelColour);

    g_signal_connect(view, "decide-policy", G_CALLBACK(DecidePolicy), this);
    g_signal_connect(view, "create", G_CALLBACK(Create), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(LoadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(LoadFailed), this);
    g_signal_connect(context_.get(), "download-started", G_CALLBACK(DownloadStarted), this);
    // Ahead of WebKit's own handlers, so the input is known before the
    // navigation it causes is asked about.
    g_signal_connect(view, "button-press-event", G_CALLBACK(UserInput), this);
    g_signal_connect(view, "key-press-event", G_CALLBACK(UserInput), this);

    gtk_widget_set_size_request(view, bounds.Width(), bounds.Height());
    gtk_fixed_put(container, view, bounds.left, bounds.top);
    gtk_widget_show(view);
}

WebKitBrowserView::~WebKitBrowserView()
{
    GtkWidget* view = view_.get();
    g_signal_handlers_disconnect_by_data(view, this);
    g_signal_handlers_disconnect_by_data(context_.get(), this);
    // The window may have gone first and taken the view with it; our own
    // reference keeps the object valid to ask.
    if (gtk_widget_get_parent(view) != nullptr) gtk_widget_destroy(view);
}

void WebKitBrowserView::Navigate(const std::string& url)
{
    webkit_.webkit_web_view_load_uri(View(), url.c_str());
}

gboolean WebKitBrowserView::DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                         gpointer self)
{
    auto* browser = static_cast<WebKitBrowserView*>(self);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: browser->DecideNavigation(decision); return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: browser->DecideNewWindow(decision); return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: browser->DecideResponse(decision); return TRUE;
    }
    return FALSE;
}

void WebKitBrowserView::DecideNavigation(WebKitPolicyDecision* decision)
{
    WebKitNavigationAction* action = webkit_.webkit_navigation_policy_decision_get_navigation_action(
        reinterpret_cast<WebKitNavigationPolicyDecision*>(decision));
    // WebKit asks again when the server answers with a redirect. That is
    // still the navigation that was let through, so it continues unasked;
    // otherwise a launcher page at a redirecting address would be stopped
    // halfway and leave the panel blank.
    if (webkit_.webkit_navigation_action_is_redirect(action)) {
        webkit_.webkit_policy_decision_use(decision);
        return;
    }
    if (events_.BrowserBeforeNavigate(RequestAddress(webkit_, action),
                                      webkit_.webkit_navigation_action_is_user_gesture(action))) {
        webkit_.webkit_policy_decision_ignore(decision);
        return;
    }
    webkit_.webkit_policy_decision_use(decision);
}

// A link or form that targets a new window. The view never opens a second
// window: the request is put to the events as a navigation (which hand a web
// address on) and then dropped, whatever they answer.
void WebKitBrowserView::DecideNewWindow(WebKitPolicyDecision* decision)
{
    WebKitNavigationAction* action = webkit_.webkit_navigation_policy_decision_get_navigation_action(
        reinterpret_cast<WebKitNavigationPolicyDecision*>(decision));
    events_.BrowserBeforeNavigate(RequestAddress(webkit_, action),
                                  webkit_.webkit_navigation_action_is_user_gesture(action));
    webkit_.webkit_policy_decision_ignore(decision);
}

// The answer to a navigation that was let through: shown when WebKit can show
// it, dropped otherwise. WebKit's default would turn an unshowable answer into
// a download, and the launcher writes no files of that kind.
void WebKitBrowserView::DecideResponse(WebKitPolicyDecision* decision)
{
    auto* response = reinterpret_cast<WebKitResponsePolicyDecision*>(decision);
    if (webkit_.webkit_response_policy_decision_is_mime_type_supported(response)) {
        webkit_.webkit_policy_decision_use(decision);
        return;
    }
    webkit_.webkit_policy_decision_ignore(decision);
}

// window.open from a click handler arrives here and not as a new-window
// decision. It is treated like a link with a new-window target: put to the
// events, and no view is created for it.
GtkWidget* WebKitBrowserView::Create(WebKitWebView*, WebKitNavigationAction* action, gpointer self)
{
    auto* browser = static_cast<WebKitBrowserView*>(self);
    browser->events_.BrowserBeforeNavigate(RequestAddress(browser->webkit_, action),
                                           browser->webkit_.webkit_navigation_action_is_user_gesture(action));
    return nullptr;
}

// Returns FALSE: the page still gets its click or key.
gboolean WebKitBrowserView::UserInput(GtkWidget*, GdkEvent*, gpointer self)
{
    static_cast<WebKitBrowserView*>(self)->events_.BrowserUserInput();
    return FALSE;
}

void WebKitBrowserView::LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self)
{
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* browser = static_cast<WebKitBrowserView*>(self);
    browser->webkit_.webkit_web_view_set_background_color(view, &kPageDefaultColour);
    browser->SetShown(true);
    browser->events_.BrowserPageLoaded();
}

// Returning TRUE keeps WebKit from loading its own error page into the panel.
// A page that could not be loaded (no network, no server, a refused
// connection, a missing file) takes the view and the empty panel aside, so
// that the window's own note shows in their place. Two failures are none:
// a load that another one cancelled, and an answer that the response policy
// dropped (DecideResponse), which the panel leaves as it was. Domains are
// compared by name: WebKit's quark functions are not among the calls loaded
// late (WebKitLibrary.h).
gboolean WebKitBrowserView::LoadFailed(WebKitWebView*, WebKitLoadEvent, const gchar*, GError* error, gpointer self)
{
    if (error == nullptr) return TRUE;
    const gchar* domain = g_quark_to_string(error->domain);
    const bool cancelled = g_strcmp0(domain, "WebKitNetworkError") == 0 &&
                           error->code == WEBKIT_NETWORK_ERROR_CANCELLED;
    if (cancelled || g_strcmp0(domain, "WebKitPolicyError") == 0) return TRUE;
    auto* browser = static_cast<WebKitBrowserView*>(self);
    browser->SetShown(false);
    browser->events_.BrowserPageFailed();
    return TRUE;
}

void WebKitBrowserView::SetShown(bool shown)
{
    for (GtkWidget* widget : {view_.get(), emptyPanel_.get()}) {
        if (shown)
            gtk_widget_show(widget);
        else
            gtk_widget_hide(widget);
    }
}

// Downloads the page might still start (a context menu's "save" entries) are
// stopped: nothing of the page is written to disk.
void WebKitBrowserView::DownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer self)
{
    static_cast<WebKitBrowserView*>(self)->webkit_.webkit_download_cancel(download);
}

// WebKitGTK starts its engine with the first view, which takes about as long
// as the whole rest of the window's start. Made while the window opens, the
// view would hold the window back; so it is made once the window is on
// screen and has had its first paint, and a navigation asked for before then
// waits for it.
class DeferredWebKitView final : public platform::BrowserView {
public:
    DeferredWebKitView(GtkFixed* container, const platform::Rect& bounds, platform::BrowserEvents& events,
                       bool compositing)
        : container_(GTK_WIDGET(g_object_ref(container))),
          toplevel_(GTK_WIDGET(g_object_ref(gtk_widget_get_toplevel(GTK_WIDGET(container))))),
          bounds_(bounds),
          events_(events),
          compositing_(compositing),
          emptyPanel_(GTK_WIDGET(g_object_ref_sink(gtk_drawing_area_new())))
    {
        // Until the engine's view covers it, and for good where there is no
        // engine, the panel shows the empty panel's colour rather than the
        // form beneath. The view, put in later, lies above it.
        GtkWidget* empty = emptyPanel_.get();
        gtk_widget_set_size_request(empty, bounds.Width(), bounds.Height());
        g_signal_connect(empty, "draw", G_CALLBACK(DrawEmptyPanel), nullptr);
        gtk_fixed_put(container, empty, bounds.left, bounds.top);
        gtk_widget_show(empty);
        if (gtk_widget_get_mapped(toplevel_.get()))
            ScheduleMake();
        else
            mapHandler_ = g_signal_connect(toplevel_.get(), "map-event", G_CALLBACK(Mapped), this);
    }

    ~DeferredWebKitView() override
    {
        if (mapHandler_ != 0 && g_signal_handler_is_connected(toplevel_.get(), mapHandler_))
            g_signal_handler_disconnect(toplevel_.get(), mapHandler_);
        if (idleSource_ != 0) g_source_remove(idleSource_);
        if (gtk_widget_get_parent(emptyPanel_.get()) != nullptr) gtk_widget_destroy(emptyPanel_.get());
    }

    DeferredWebKitView(const DeferredWebKitView&) = delete;
    DeferredWebKitView& operator=(const DeferredWebKitView&) = delete;

    void Navigate(const std::string& url) override
    {
        if (view_ != nullptr) {
            view_->Navigate(url);
            return;
        }
        waitingURL_ = url;
        navigationWaiting_ = true;
    }

private:
    static gboolean DrawEmptyPanel(GtkWidget*, cairo_t* cr, gpointer)
    {
        gdk_cairo_set_source_rgba(cr, &kEmptyPanelColour);
        cairo_paint(cr);
        return TRUE;
    }

    static gboolean Mapped(GtkWidget*, GdkEvent*, gpointer self)
    {
        auto* deferred = static_cast<DeferredWebKitView*>(self);
        g_signal_handler_disconnect(deferred->toplevel_.get(), deferred->mapHandler_);
        deferred->mapHandler_ = 0;
        deferred->ScheduleMake();
        return FALSE;
    }

    // Below the priority of GTK's redraws, so the window's first frame goes
    // out first.
    void ScheduleMake() { idleSource_ = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, MakeNow, this, nullptr); }

    static gboolean MakeNow(gpointer self)
    {
        auto* deferred = static_cast<DeferredWebKitView*>(self);
        deferred->idleSource_ = 0;
        if (gtk_widget_in_destruction(deferred->container_.get())) return G_SOURCE_REMOVE;
        std::string error;
        const WebKitCalls* webkit = LoadWebKit(error);
        if (webkit == nullptr) {
            // The rest of the window works without the page; the panel
            // keeps its empty look.
            std::fprintf(stderr, "Launcher: no news page without WebKitGTK 4.1: %s\n", error.c_str());
            return G_SOURCE_REMOVE;
        }
        // The page's menus, pickers and tooltips are GTK's own and wear the
        // desktop's theme.
        LoadDesktopTheme();
        deferred->view_ = std::make_unique<WebKitBrowserView>(*webkit, GTK_FIXED(deferred->container_.get()),
                                                              deferred->bounds_, deferred->events_,
                                                              deferred->compositing_, deferred->emptyPanel_.get());
        if (deferred->navigationWaiting_) {
            deferred->navigationWaiting_ = false;
            deferred->view_->Navigate(deferred->waitingURL_);
        }
        return G_SOURCE_REMOVE;
    }

    GObjectRef<GtkWidget> container_;
    GObjectRef<GtkWidget> toplevel_;
    platform::Rect bounds_;
    platform::BrowserEvents& events_;
    bool compositing_;
    gulong mapHandler_ = 0;
    guint idleSource_ = 0;
    std::string waitingURL_;
    bool navigationWaiting_ = false;
    GObjectRef<GtkWidget> emptyPanel_;
    std::unique_ptr<WebKitBrowserView> view_;
};

}  // namespace

std::unique_ptr<platform::BrowserView> CreateWebKitView(GtkFixed* container, const platform::Rect& bounds,
                                                        platform::BrowserEvents& events, bool compositing)
{
    return std::make_unique<DeferredWebKitView>(container, bounds, events, compositing);
}

}  // namespace platform::linux_gtk
