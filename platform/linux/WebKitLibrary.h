// WebKitGTK, loaded when the news panel is first made rather than when the
// program starts. The engine's library and the hundred libraries below it
// take longer to load than the whole rest of the window's start, so the
// program does not link them: the window is on screen first, and a machine
// without WebKitGTK still gets a launcher that plays, with an empty panel.
//
// Include after <webkit2/webkit2.h>; the calls have the library's own types.
#pragma once

#include <string>

namespace platform::linux_gtk {

// The library's functions the browser view calls. A new call goes into this
// list; the view calls it as webkit->name(...).
#define TOLV_WEBKIT_CALLS(X)                                                                                           \
    X(webkit_download_cancel)                                                                                          \
    X(webkit_navigation_action_get_request)                                                                            \
    X(webkit_navigation_action_is_redirect)                                                                            \
    X(webkit_navigation_action_is_user_gesture)                                                                        \
    X(webkit_navigation_policy_decision_get_navigation_action)                                                         \
    X(webkit_policy_decision_ignore)                                                                                   \
    X(webkit_policy_decision_use)                                                                                      \
    X(webkit_response_policy_decision_is_mime_type_supported)                                                          \
    X(webkit_settings_set_hardware_acceleration_policy)                                                                \
    X(webkit_settings_set_javascript_can_open_windows_automatically)                                                   \
    X(webkit_uri_request_get_uri)                                                                                      \
    X(webkit_web_context_new_ephemeral)                                                                                \
    X(webkit_web_context_set_cache_model)                                                                              \
    X(webkit_web_view_get_settings)                                                                                    \
    X(webkit_web_view_load_uri)                                                                                        \
    X(webkit_web_view_new_with_context)                                                                                \
    X(webkit_web_view_set_background_color)

struct WebKitCalls {
#define TOLV_WEBKIT_MEMBER(name) decltype(&::name) name = nullptr;
    TOLV_WEBKIT_CALLS(TOLV_WEBKIT_MEMBER)
#undef TOLV_WEBKIT_MEMBER
};

// The library's soname, as the build linked against it before.
inline constexpr const char* kWebKitLibrary = "libwebkit2gtk-4.1.so.0";

// Loads the library once and finds every call; later calls return the same
// table. Null when the library or one of its calls is missing, with `error`
// saying which (the same answer every time).
const WebKitCalls* LoadWebKit(std::string& error);

}  // namespace platform::linux_gtk
