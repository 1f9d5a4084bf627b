// The browser control: a window of the system's web browser on the form. Its
// operating-system side is a browser view (platform/WindowSystem.h) made when
// the form's native window exists; before that, a navigate request waits for
// it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "Classes.h"
#include "platform/WindowSystem.h"

namespace forms {

// The browser's event parameters are variants: empty, a number or a text.
using OleVariant = std::variant<std::monostate, int, std::string>;

// The text of a variant: the text itself, a number in decimal, "" for empty.
std::string VarToStr(const OleVariant& value);

// Before a navigation of the browser or of a frame in it. `pDisp` is the
// object that navigates; setting `Cancel` stops the navigation.
using TWebBrowserBeforeNavigate2 =
    std::function<void(TObject* Sender, TObject* pDisp, const OleVariant& URL, const OleVariant& Flags,
                       const OleVariant& TargetFrameName, const OleVariant& PostData, const OleVariant& Headers,
                       bool& Cancel)>;

class TWebBrowser : public TComponent, private platform::BrowserEvents {
public:
    explicit TWebBrowser(TComponent* AOwner);
    ~TWebBrowser() override;

    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    TWebBrowserBeforeNavigate2 OnBeforeNavigate2;

    // Asks the browser to navigate to `URL`, with no flags, target frame,
    // post data or headers. Without a view yet, the request waits for it;
    // a later request replaces a waiting one.
    void Navigate(const std::string& URL);

    // Makes the browser view on `window` at the control's bounds and carries
    // out a waiting navigate request. Once only: a second call does nothing.
    void CreateView(platform::NativeWindow& window);
    bool HasView() const { return view_ != nullptr; }

private:
    bool BrowserBeforeNavigate(const std::string& url) override;

    std::unique_ptr<platform::BrowserView> view_;
    std::string waitingURL_;
    bool navigationWaiting_ = false;
};

}  // namespace forms
