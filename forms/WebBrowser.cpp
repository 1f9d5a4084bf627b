#include "forms/WebBrowser.h"

#include <exception>

#include "forms/Application.h"

namespace forms {

std::string VarToStr(const OleVariant& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    if (const auto* number = std::get_if<int>(&value))
        return std::to_string(*number);
    return {};
}

TWebBrowser::TWebBrowser(TComponent* AOwner) : TComponent(AOwner) {}

// The view goes before the rest of the control: it may still report to it.
TWebBrowser::~TWebBrowser() { view_.reset(); }

void TWebBrowser::Navigate(const std::string& URL)
{
    if (view_ != nullptr) {
        view_->Navigate(URL);
        return;
    }
    waitingURL_ = URL;
    navigationWaiting_ = true;
}

void TWebBrowser::CreateView(platform::NativeWindow& window)
{
    if (view_ != nullptr)
        return;
    view_ = window.CreateBrowserView({Left, Top, Left + Width, Top + Height}, *this);
    if (!navigationWaiting_)
        return;
    navigationWaiting_ = false;
    view_->Navigate(waitingURL_);
}

// The view calls from the system's event dispatch, which an exception must
// not cross. A handler that fails is reported like any handler's failure, and
// its navigation is stopped: what the handler would have let through is not
// known.
bool TWebBrowser::BrowserBeforeNavigate(const std::string& url)
{
    if (!OnBeforeNavigate2)
        return false;
    bool cancel = false;
    try {
        OnBeforeNavigate2(this, this, OleVariant{url}, OleVariant{}, OleVariant{}, OleVariant{}, OleVariant{},
                          cancel);
    } catch (const std::exception& error) {
        if (Application != nullptr)
            Application->ShowException(error);
        return true;
    }
    return cancel;
}

}  // namespace forms
