// The browser control: a windowed control whose native side is a browser
// view of the system (platform/WindowSystem.h), placed in the form's native
// window over the form's surface.
//
// The view is made with the rest of the form's native side, when the control
// is visible on its form. A navigate request asks for it at once, as the
// system's browser control needs its window to navigate; without a form the
// request waits for the view.
//
// Its place on the form's surface, under the view, is the empty panel's dark
// colour; when the page cannot be reached the view steps aside and a short
// note in the control's font shows there, until a page loads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "WinControl.h"
#include "platform/WindowSystem.h"

namespace forms {

class TClassRegistry;

// The browser's event parameters are variants: empty, a number or a text.
using OleVariant = std::variant<std::monostate, int, std::string>;

// The text of a variant: the text itself, a number in decimal, "" for empty.
std::string VarToStr(const OleVariant& value);

// Before a navigation of the browser or of a frame in it. `pDisp` is the
// object that navigates; setting `Cancel` stops the navigation.
using TWebBrowserBeforeNavigate2 = std::function<void(
    TObject* Sender, TObject* pDisp, const OleVariant& URL, const OleVariant& Flags, const OleVariant& TargetFrameName,
    const OleVariant& PostData, const OleVariant& Headers, bool& Cancel)>;

class TWebBrowser : public TWinControl, private platform::BrowserEvents {
public:
    explicit TWebBrowser(TComponent* AOwner);
    ~TWebBrowser() override;

    TWebBrowserBeforeNavigate2 OnBeforeNavigate2;
    // A mouse button or key went down in the browser.
    TNotifyEvent OnUserInput;
    // The browser's own page could not be reached, and the note shows.
    TNotifyEvent OnPageFailed;

    // What the control shows where its page could not be reached.
    static constexpr const char* kPageFailedNote = "News could not be loaded.";
    // Whether the note shows: from a failed page until the next one loads.
    bool PageFailed() const { return pageFailed_; }

    // During OnBeforeNavigate2: whether the navigation follows a user's click
    // or key in the browser. (The system's event has no place for it.)
    bool NavigationUserGesture() const { return navigationUserGesture_; }

    // Asks the browser to navigate to `URL`, with no flags, target frame,
    // post data or headers. A later request replaces one still waiting.
    void Navigate(const std::string& URL);

    // Whether the native browser view exists.
    bool HasView() const { return view_ != nullptr; }

protected:
    void CreateWnd() override;
    void DestroyWnd() override;
    void VisibleChanged() override;
    void PaintWindow(TSurface& surface, TPoint origin, const TRect& area) override;

private:
    void CreateView();
    bool BrowserBeforeNavigate(const std::string& url, bool userGesture) override;
    void BrowserUserInput() override;
    void BrowserPageLoaded() override;
    void BrowserPageFailed() override;
    void SetPageFailed(bool failed);

    std::unique_ptr<platform::BrowserView> view_;
    std::string waitingURL_;
    bool navigationWaiting_ = false;
    bool navigationUserGesture_ = false;
    bool pageFailed_ = false;
};

// Makes TWebBrowser known to stored form descriptions: its bounds and
// visibility as every control's, and its OnBeforeNavigate2 event. The stored
// state of the system's control (its size once more, its settings) is
// accepted and not needed.
void RegisterWebBrowser(TClassRegistry& registry);

}  // namespace forms
