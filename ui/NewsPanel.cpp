#include "ui/NewsPanel.h"

#include "forms/WebBrowser.h"
#include "launcher/Actions.h"
#include "platform/common/AsciiCase.h"

namespace ui {

bool IsWebAddress(std::string_view url)
{
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view scheme = url.substr(0, colon);
    return platform::ascii::EqualIgnoringCase(scheme, "http") || platform::ascii::EqualIgnoringCase(scheme, "https");
}

void NewsPanel::OnShow(forms::TWebBrowser& browser, const std::string& launcherURL)
{
    FirstNavigation = true;
    browser.Navigate(launcherURL);
}

void NewsPanel::UserInput() { GestureUnused = true; }

void NewsPanel::BeforeNavigate(const std::string& url, bool userGesture, bool& cancel)
{
    if (FirstNavigation) {
        FirstNavigation = false;
        // The launcher's own page begins: it may hand off one address
        // without a gesture, as a redirect or refresh of a news page needs.
        UngesturedHandOffLeft = true;
        return;
    }
    cancel = true;
    if (!IsWebAddress(url)) return;
    // Only a hand-off uses up an allowance: a cancelled mailto link does not
    // take the one the next web link needs.
    bool& allowance = userGesture ? GestureUnused : UngesturedHandOffLeft;
    if (!allowance) return;
    allowance = false;
    launcher::ShellOpen(url, "", "", launcher::kShowHidden);
}

}  // namespace ui
