#include "forms/WebBrowser.h"

#include <exception>

#include "forms/Application.h"
#include "forms/Canvas.h"
#include "forms/ClassRegistry.h"
#include "forms/Form.h"
#include "forms/Surface.h"
#include "platform/common/EmptyPanelColour.h"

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

namespace {

// A handler's failure is reported like any handler's; it must not cross the
// system's event dispatch.
void RunHandler(const TNotifyEvent& handler, TObject* sender)
{
    if (!handler) return;
    try {
        handler(sender);
    } catch (const std::exception& error) {
        if (Application != nullptr) Application->ShowException(error);
    } catch (...) {
        if (Application != nullptr) Application->ShowException(Exception("Unknown exception"));
    }
}

}  // namespace

void TWebBrowser::BrowserUserInput() { RunHandler(OnUserInput, this); }

void TWebBrowser::BrowserPageLoaded() { SetPageFailed(false); }

void TWebBrowser::BrowserPageFailed()
{
    SetPageFailed(true);
    RunHandler(OnPageFailed, this);
}

void TWebBrowser::SetPageFailed(bool failed)
{
    if (failed == pageFailed_) return;
    pageFailed_ = failed;
    Invalidate();
}

// The empty panel's colour, where the view has not covered it yet or has
// stepped aside, and the note when the page could not be reached: centred,
// in the control's font, as the window's own texts are drawn.
void TWebBrowser::PaintWindow(TSurface& surface, TPoint origin, const TRect& area)
{
    const TRect mine = IntersectRects(area, Bounds(origin.x, origin.y, Width(), Height()));
    if (mine.Empty()) return;
    const platform::PanelColour empty = platform::kEmptyPanelColour;
    surface.Fill(mine, 0xFF000000u | static_cast<std::uint32_t>(empty.red) << 16 |
                           static_cast<std::uint32_t>(empty.green) << 8 | static_cast<std::uint32_t>(empty.blue));
    if (!pageFailed_) return;
    TCanvas canvas;
    canvas.Bind(&surface, origin, mine);
    canvas.Font() = Font();
    canvas.Brush().SetStyle(bsClear);
    const int x = (Width() - canvas.TextWidth(kPageFailedNote)) / 2;
    const int y = (Height() - canvas.TextHeight(kPageFailedNote)) / 2;
    canvas.TextOut(x, y, kPageFailedNote);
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
