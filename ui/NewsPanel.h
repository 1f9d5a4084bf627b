// The news panel: the main window's browser shows the launcher page and
// nothing else. The launcher's own navigation to that page, the first after
// the window is shown, passes; every later one, of the page or of a frame in
// it and whatever its cause, is cancelled, and a web address among them is
// handed to the desktop's default browser.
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

    // The browser's before-navigate handler.
    void BeforeNavigate(const std::string& url, bool& cancel);

    // True while the next before-navigate event is the launcher's own
    // navigation to its page.
    bool FirstNavigation = false;
};

}  // namespace ui
