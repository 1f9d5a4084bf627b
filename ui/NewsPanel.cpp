#include "ui/NewsPanel.h"

#include "forms/WebBrowser.h"
#include "launcher/Actions.h"
#include "platform/common/AsciiCase.h"

namespace ui {

bool IsWebAddress(std::string_view url)
{
    const auto colon = url.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view scheme = url.substr(0, colon);
    return platform::ascii::EqualIgnoringCase(scheme, "http") || platform::ascii::EqualIgnoringCase(scheme, "https");
}

void NewsPanel::OnShow(forms::TWebBrowser& browser, const std::string& launcherURL)
{
    FirstNavigation = true;
    browser.Navigate(launcherURL);
}

void NewsPanel::BeforeNavigate(const std::string& url, bool& cancel)
{
    if (FirstNavigation) {
        FirstNavigation = false;
        return;
    }
    cancel = true;
    if (!IsWebAddress(url))
        return;
    launcher::ShellOpen(url, "", "", launcher::kShowHidden);
}

}  // namespace ui
