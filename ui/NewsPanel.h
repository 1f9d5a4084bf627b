// The news panel: the main window's browser shows the launcher page and
// nothing else. The launcher's own navigation to that page, the first after
// the window is shown, passes; every later one, of the page or of a frame in
// it and whatever its cause, is cancelled, and a web address among them is
// handed to the desktop's default browser.
//
// A page must not be able to flood the desktop with browser windows, so the
// hand-offs are bounded the way a browser bounds pop-ups: a user's click or
// key in the panel allows one hand-off among the navigations that follow it,
// and the navigations that no gesture started (timers, refreshes, frames,
// scripts) share one hand-off per loaded launcher page. Every other
// navigation is only cancelled.
#pragma once

#include <string>
#include <string_view>

namespace forms {
class TWebBrowser;
}

namespace ui {

// True when the scheme of `url`, the letters before its first colon, is http
// or https in any letter case. An address without a colon has no scheme.
bool IsWebAddress(std::string_view url);

class NewsPanel {
public:
    // The window's show handler: lets the next navigation through and points
    // the browser at the launcher page.
    void OnShow(forms::TWebBrowser& browser, const std::string& launcherURL);

    // A click or key press reached the panel: one more navigation that
    // follows a gesture may be handed off.
    void UserInput();

    // The browser's before-navigate handler. `userGesture`: the browser
    // counts the navigation as following a user's click or key.
    void BeforeNavigate(const std::string& url, bool userGesture, bool& cancel);

    // True while the next before-navigate event is the launcher's own
    // navigation to its page.
    bool FirstNavigation = false;

    // An input that no hand-off has used yet.
    bool GestureUnused = false;
    // The launcher page loaded in the panel has not yet handed off an
    // address without a gesture.
    bool UngesturedHandOffLeft = false;
};

}  // namespace ui
