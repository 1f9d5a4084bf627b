#include "forms/WebBrowser.h"

#include <exception>

#include "forms/Application.h"
#include "forms/ClassRegistry.h"
#include "forms/Form.h"

namespace forms {

std::string VarToStr(const OleVariant& value)
{
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<int>(&value)) return std::to_string(*number);
    return {};
}

TWebBrowser::TWebBrowser(TComponent* AOwner) : TWinControl(AOwner) {}

// The view goes first: it may still report to the control while it closes.
TWebBrowser::~TWebBrowser() { view_.reset(); }

void TWebBrowser::Navigate(const std::string& URL)
{
    HandleNeeded();
    if (view_ != nullptr) {
        view_->Navigate(URL);
        return;
    }
    waitingURL_ = URL;
    navigationWaiting_ = true;
}

void TWebBrowser::CreateWnd()
{
    if (VisibleInForm()) CreateView();
}

void TWebBrowser::DestroyWnd() { view_.reset(); }

// A browser that was hidden when the form's window was made gets its view
// when it is shown. (A view once made stays: the system's view cannot hide.)
void TWebBrowser::VisibleChanged()
{
    if (HandleAllocated() && VisibleInForm()) CreateView();
}

void TWebBrowser::CreateView()
{
    TForm* form = ParentForm();
    if (view_ != nullptr || form == nullptr) return;
    const TPoint origin = OriginInForm();
    view_ = form->Handle().CreateBrowserView({origin.x, origin.y, origin.x + Width(), origin.y + Height()}, *this);
    if (!navigationWaiting_ || view_ == nullptr) return;
    navigationWaiting_ = false;
    view_->Navigate(waitingURL_);
}

// The view calls from the system's event dispatch, which an exception must
// not cross. A handler that fails is reported like any handler's failure, and
// its navigation is stopped: what the handler would have let through is not
// known.
bool TWebBrowser::BrowserBeforeNavigate(const std::string& url, bool userGesture)
{
    if (!OnBeforeNavigate2) return false;
    bool cancel = false;
    navigationUserGesture_ = userGesture;
    try {
        OnBeforeNavigate2(this, this, OleVariant{url}, OleVariant{}, OleVariant{}, OleVariant{}, OleVariant{}, cancel);
    } catch (const std::exception& error) {
        if (Application != nullptr) Application->ShowException(error);
        return true;
    } catch (...) {
        if (Application != nullptr) Application->ShowException(Exception("Unknown exception"));
        return true;
    }
    return cancel;
}

void TWebBrowser::BrowserUserInput()
{
    if (!OnUserInput) return;
    try {
        OnUserInput(this);
    } catch (const std::exception& error) {
        if (Application != nullptr) Application->ShowException(error);
    } catch (...) {
        if (Application != nullptr) Application->ShowException(Exception("Unknown exception"));
    }
}

void RegisterWebBrowser(TClassRegistry& registry)
{
    TClassBuilder<TWebBrowser>("TWebBrowser", "TWinControl")
        .Creatable()
        .Ignored("ControlData")
        .Event("OnBeforeNavigate2", &TWebBrowser::OnBeforeNavigate2)
        .Register(registry);
}

}  // namespace forms
