#include "platform/windows/WinBrowserView.h"

#include <exdisp.h>
#include <ocidl.h>
#include <ole2.h>
#include <urlmon.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/common/EmptyPanelColour.h"
#include "platform/windows/WinBrowserEventSink.h"
#include "platform/windows/WinBrowserSite.h"
#include "platform/windows/WinText.h"

namespace platform::windows {

namespace {

// The system's text for a failed request, without the line break and the
// full stop it ends in: the error box adds its own full stop.
std::string ErrorText(HRESULT result)
{
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length > 0 && buffer != nullptr ? Utf8FromWide({buffer, length}) : std::string();
    if (buffer != nullptr) ::LocalFree(buffer);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.')) text.pop_back();
    if (text.empty()) {
        char code[32];
        std::snprintf(code, sizeof code, "OLE error %08lX", static_cast<unsigned long>(result));
        text = code;
    }
    return text;
}

// The views alive on the GUI thread, for the message loop to find.
std::vector<WinBrowserView*>& LiveViews()
{
    static std::vector<WinBrowserView*> views;
    return views;
}

constexpr const wchar_t* kPanelClassName = L"TolvendrikNewsPanel";

// The panel: a plain child window whose class paints it in the empty
// panel's colour. The brush lives as long as the class, for the process.
void RegisterPanelClass()
{
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = ::CreateSolidBrush(
            RGB(kEmptyPanelColour.red, kEmptyPanelColour.green, kEmptyPanelColour.blue));
        windowClass.lpszClassName = kPanelClassName;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

bool IsUserInput(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return true;
    default: return false;
    }
}

}  // namespace

void WinBrowserView::NoteInputMessage(const MSG& message)
{
    if (!IsUserInput(message.message) || message.hwnd == nullptr) return;
    // A copy: the events may close a view.
    const std::vector<WinBrowserView*> views = LiveViews();
    for (WinBrowserView* view : views) {
        // The control's windows are the panel's only child windows.
        if (view->sink_ == nullptr || view->panel_ == nullptr || !::IsChild(view->panel_, message.hwnd)) continue;
        view->sink_->NoteUserInput();
        view->events_.BrowserUserInput();
        return;
    }
}

bool WinBrowserView::OfferKeyToControl(MSG& message, HWND panel, IOleInPlaceActiveObject* control)
{
    if (control == nullptr || panel == nullptr || !IsKeyMessage(message.message)) return false;
    // Only while the page has the keyboard: keys typed on the launcher's
    // own window (Esc closes it) never reach the control.
    HWND focus = ::GetFocus();
    if (focus == nullptr || !::IsChild(panel, focus) || !::IsChild(panel, message.hwnd)) return false;
    return control->TranslateAccelerator(&message) == S_OK;
}

bool WinBrowserView::TranslateKeyMessage(MSG& message)
{
    if (!IsKeyMessage(message.message)) return false;
    // A copy: the control may run a page's script, which may close a view.
    const std::vector<WinBrowserView*> views = LiveViews();
    for (WinBrowserView* view : views)
        if (OfferKeyToControl(message, view->panel_, view->activeObject_)) return true;
    return false;
}

void WinBrowserView::SilenceNavigationSounds()
{
    static const bool silenced = [] {
        ::CoInternetSetFeatureEnabled(FEATURE_DISABLE_NAVIGATION_SOUNDS, SET_FEATURE_ON_PROCESS, TRUE);
        return true;
    }();
    (void)silenced;
}

void WinBrowserView::SelectNewestEngineMode(const std::string& programFileName)
{
    if (programFileName.empty()) return;
    // 11000: IE11's standards mode for pages with a doctype ("edge"), pages
    // without one in quirks mode.
    constexpr DWORD kInternetExplorer11 = 11000;
    constexpr const wchar_t* kKey =
        L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
    // The value is named after the program's file, whatever its letters.
    const std::wstring name = WideFromUtf8(programFileName);
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        return;
    DWORD type = 0, value = 0, size = sizeof value;
    const bool same = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                          ERROR_SUCCESS &&
                      type == REG_DWORD && size == sizeof value && value == kInternetExplorer11;
    if (!same)
        ::RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kInternetExplorer11),
                         sizeof kInternetExplorer11);
    ::RegCloseKey(key);
}

std::unique_ptr<BrowserView> WinBrowserView::Create(HWND parent, const Rect& bounds, BrowserEvents& events)
{
    std::unique_ptr<WinBrowserView> view(new WinBrowserView(parent, bounds, events));
    if (!view->Embed()) view->Unembed();
    return view;
}

WinBrowserView::WinBrowserView(HWND parent, const Rect& bounds, BrowserEvents& events)
    : parent_(parent), bounds_{bounds.left, bounds.top, bounds.right, bounds.bottom}, events_(events)
{
    LiveViews().push_back(this);
}

WinBrowserView::~WinBrowserView()
{
    auto& views = LiveViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    Unembed();
}

bool WinBrowserView::Embed()
{
    if (parent_ == nullptr) return false;
    RegisterPanelClass();
    const int width = bounds_.right - bounds_.left;
    const int height = bounds_.bottom - bounds_.top;
    panel_ = ::CreateWindowExW(0, kPanelClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, bounds_.left,
                               bounds_.top, width, height, parent_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (panel_ == nullptr) return false;

    SilenceNavigationSounds();
    if (FAILED(::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                  reinterpret_cast<void**>(&object_))))
        return false;

    RECT inside{0, 0, width, height};
    site_ = new WinBrowserSite(panel_, inside);
    if (FAILED(object_->SetClientSite(site_))) return false;
    ::OleSetContainedObject(object_, TRUE);
    if (FAILED(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, panel_, &inside))) return false;

    // Hidden until its first document has completed: before that the
    // control shows a white page.
    IOleInPlaceObject* inPlace = nullptr;
    if (SUCCEEDED(object_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
        inPlace->GetWindow(&controlWindow_);
        inPlace->Release();
    }
    if (controlWindow_ != nullptr) ::ShowWindow(controlWindow_, SW_HIDE);
    if (FAILED(object_->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&activeObject_))))
        activeObject_ = nullptr;

    if (FAILED(object_->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser_)))) {
        browser_ = nullptr;
        return false;
    }
    // Some versions of the control ignore the rectangle of the activation
    // and keep their default size until told again.
    browser_->put_Left(0);
    browser_->put_Top(0);
    browser_->put_Width(width);
    browser_->put_Height(height);
    // Script errors of the page must not open dialogs over the launcher.
    browser_->put_Silent(VARIANT_TRUE);
    return ConnectEvents();
}

bool WinBrowserView::ConnectEvents()
{
    IConnectionPointContainer* container = nullptr;
    if (FAILED(browser_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))))
        return false;
    IConnectionPoint* point = nullptr;
    const HRESULT found = container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point);
    container->Release();
    if (FAILED(found)) return false;

    sink_ = new WinBrowserEventSink(events_);
    sink_->WhenTopDocumentCompletes(browser_, [this] { TopDocumentCompleted(); });
    sink_->WhenTopPageFails([this] { TopPageFailed(); });
    const HRESULT advised = point->Advise(static_cast<IDispatch*>(sink_), &adviseCookie_);
    point->Release();
    if (FAILED(advised)) adviseCookie_ = 0;
    return SUCCEEDED(advised);
}

// Tears down in the reverse order: the sink is detached first, so that no
// event reaches a panel that is going away, then the control is closed and
// released, and the site last.
void WinBrowserView::Unembed()
{
    if (sink_) sink_->Detach();
    if (browser_ && adviseCookie_ != 0) {
        IConnectionPointContainer* container = nullptr;
        if (SUCCEEDED(browser_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) {
            IConnectionPoint* point = nullptr;
            if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point))) {
                point->Unadvise(adviseCookie_);
                point->Release();
            }
            container->Release();
        }
        adviseCookie_ = 0;
    }
    if (activeObject_) {
        activeObject_->Release();
        activeObject_ = nullptr;
    }
    if (browser_) {
        browser_->Release();
        browser_ = nullptr;
    }
    if (object_) {
        object_->Close(OLECLOSE_NOSAVE);
        object_->SetClientSite(nullptr);
        object_->Release();
        object_ = nullptr;
    }
    if (sink_) {
        sink_->Release();
        sink_ = nullptr;
    }
    if (site_) {
        site_->Release();
        site_ = nullptr;
    }
    controlWindow_ = nullptr;
    if (panel_) {
        ::DestroyWindow(panel_);
        panel_ = nullptr;
    }
}

void WinBrowserView::TopDocumentCompleted()
{
    if (panel_ != nullptr) ::ShowWindow(panel_, SW_SHOWNA);
    if (controlWindow_ != nullptr) ::ShowWindow(controlWindow_, SW_SHOWNA);
    events_.BrowserPageLoaded();
}

void WinBrowserView::TopPageFailed()
{
    if (controlWindow_ != nullptr) ::ShowWindow(controlWindow_, SW_HIDE);
    if (panel_ != nullptr) ::ShowWindow(panel_, SW_HIDE);
    events_.BrowserPageFailed();
}

void WinBrowserView::Navigate(const std::string& url)
{
    if (browser_ == nullptr) return;
    BSTR address = ::SysAllocString(WideFromUtf8(url).c_str());
    VARIANT empty;
    ::VariantInit(&empty);
    const HRESULT result = browser_->Navigate(address, &empty, &empty, &empty, &empty);
    ::SysFreeString(address);
    if (FAILED(result)) throw std::runtime_error(ErrorText(result));
}

}  // namespace platform::windows
