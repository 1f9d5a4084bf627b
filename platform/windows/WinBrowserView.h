// The news panel's browser on Win32: the system's WebBrowser control
// (CLSID_WebBrowser) hosted through COM in the main window. When the control
// cannot be had, the view stays empty and every request to it does nothing:
// the launcher runs on without its news.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/WindowSystem.h"

struct IOleObject;
struct IWebBrowser2;

namespace platform::windows {

class WinBrowserSite;
class WinBrowserEventSink;

class WinBrowserView : public BrowserView {
public:
    static std::unique_ptr<BrowserView> Create(HWND parent, const Rect& bounds, BrowserEvents& events);
    ~WinBrowserView() override;
    WinBrowserView(const WinBrowserView&) = delete;
    WinBrowserView& operator=(const WinBrowserView&) = delete;

    void Navigate(const std::string& url) override;

    // Whether the system's control is hosted (false: an empty panel).
    bool Hosted() const { return browser_ != nullptr; }

    // Called by the message loop for every message it takes: a mouse button
    // or key going down in one of a view's control windows is a user's
    // gesture in that view. The control tells its events nothing of the
    // kind, so the loop is where it can be seen.
    static void NoteInputMessage(const MSG& message);

private:
    WinBrowserView(HWND parent, const Rect& bounds, BrowserEvents& events);
    bool Embed();
    bool ConnectEvents();
    void Unembed();

    HWND parent_;
    RECT bounds_;
    BrowserEvents& events_;
    WinBrowserSite* site_ = nullptr;
    WinBrowserEventSink* sink_ = nullptr;
    IOleObject* object_ = nullptr;
    IWebBrowser2* browser_ = nullptr;
    DWORD adviseCookie_ = 0;
};

}  // namespace platform::windows
