// The news panel's browser on Win32: the system's WebBrowser control
// (CLSID_WebBrowser) hosted through COM in a dark panel window of the main
// window. The control is shown once its first document has completed: until
// then the panel keeps the empty panel's dark colour, as on Linux, where the
// control would show white. A page that cannot be reached hides the panel
// with the control, and the window's surface (the launcher's note) shows. When the control cannot be had, the view
// stays empty and every request to it does nothing: the launcher runs on without its news.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "platform/WindowSystem.h"

struct IOleObject;
struct IOleInPlaceActiveObject;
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
    // The panel window the control lives in, and the control's own window
    // (null when not hosted).
    HWND Panel() const { return panel_; }
    HWND ControlWindow() const { return controlWindow_; }
    // The control's document has completed: the panel and the control are
    // shown (again, after later documents).
    void TopDocumentCompleted();
    // The control's page could not be reached: the panel steps aside, so
    // that the main window's own note shows in its place.
    void TopPageFailed();

    // Run before the first control is made, once per process: the control
    // plays no click sound on its navigations (the launcher's own start and
    // the links it hands on would click in the system's sound scheme).
    static void SilenceNavigationSounds();

    // Asks the control to render the pages of the program `programFileName`
    // (the program's own file name, as the system knows it) in its newest
    // engine mode: IE11 standards for pages with a doctype, quirks mode for
    // pages without, as before. Without it the control renders every page in
    // IE7's mode. The value goes under the user's FEATURE_BROWSER_EMULATION
    // key, written only when it differs; the control reads it as it loads.
    static void SelectNewestEngineMode(const std::string& programFileName);

    // Called by the message loop before it dispatches a message: a key
    // message for a control that has the keyboard focus goes to the
    // control's TranslateAccelerator first, which runs Tab, Delete and the
    // clipboard keys in the page's forms. True when the control took it (the
    // loop then dispatches nothing).
    static bool TranslateKeyMessage(MSG& message);
    // The rule of TranslateKeyMessage for one control, hosted in `panel`.
    static bool OfferKeyToControl(MSG& message, HWND panel, IOleInPlaceActiveObject* control);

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
    HWND panel_ = nullptr;
    HWND controlWindow_ = nullptr;
    IOleInPlaceActiveObject* activeObject_ = nullptr;
    BrowserEvents& events_;
    WinBrowserSite* site_ = nullptr;
    WinBrowserEventSink* sink_ = nullptr;
    IOleObject* object_ = nullptr;
    IWebBrowser2* browser_ = nullptr;
    DWORD adviseCookie_ = 0;
};

}  // namespace platform::windows
