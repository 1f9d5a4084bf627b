#include "ui/NewsPanel.h"

#include "forms/WebBrowser.h"
#include "launcher/Actions.h"

namespace ui {

namespace {

bool EqualsIgnoringCase(std::string_view text, std::string_view lowerCase)
{
    if (text.size() != lowerCase.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerCase[i])
            return false;
    }
    return true;
}

}  // namespace

bool IsWebAddress(std::string_view url)
{
    const auto colon = url.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view scheme = url.substr(0, colon);
    return EqualsIgnoringCase(scheme, "http") || EqualsIgnoringCase(scheme, "https");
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
