#include "platform/windows/WinBrowserEventSink.h"

#include <exdisp.h>
#include <exdispid.h>

#include <utility>

#include "platform/common/CallbackGuard.h"
#include "platform/windows/WinText.h"

namespace platform::windows {

namespace {

// Event arguments come in reverse order: the last one first. Arguments passed
// by reference come as VT_BYREF; a variant by reference points at another
// variant.
VARIANT* Argument(DISPPARAMS& parameters, UINT fromLast)
{
    if (fromLast >= parameters.cArgs) return nullptr;
    return &parameters.rgvarg[fromLast];
}

const wchar_t* TextOf(VARIANT* argument)
{
    if (argument == nullptr) return nullptr;
    if (argument->vt == (VT_BYREF | VT_VARIANT) && argument->pvarVal != nullptr) argument = argument->pvarVal;
    if (argument->vt == VT_BSTR) return argument->bstrVal;
    if (argument->vt == (VT_BYREF | VT_BSTR) && argument->pbstrVal != nullptr) return *argument->pbstrVal;
    return nullptr;
}

// The identity of a COM object: its IUnknown, which every interface of it
// gives alike. Released at once; only compared.
IUnknown* IdentityOf(IUnknown* object)
{
    if (object == nullptr) return nullptr;
    IUnknown* identity = nullptr;
    if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) return nullptr;
    identity->Release();
    return identity;
}

IUnknown* ObjectOf(VARIANT* argument)
{
    if (argument == nullptr) return nullptr;
    if (argument->vt == (VT_BYREF | VT_VARIANT) && argument->pvarVal != nullptr) argument = argument->pvarVal;
    if (argument->vt == VT_DISPATCH) return argument->pdispVal;
    if (argument->vt == VT_UNKNOWN) return argument->punkVal;
    return nullptr;
}

void SetCancel(VARIANT* argument)
{
    if (argument != nullptr && argument->vt == (VT_BYREF | VT_BOOL) && argument->pboolVal != nullptr)
        *argument->pboolVal = VARIANT_TRUE;
}

}  // namespace

WinBrowserEventSink::WinBrowserEventSink(BrowserEvents& events, std::function<ULONGLONG()> clock)
    : events_(events), clock_(clock ? std::move(clock) : std::function<ULONGLONG()>([] { return ::GetTickCount64(); }))
{
}

void WinBrowserEventSink::WhenTopDocumentCompletes(IUnknown* top, std::function<void()> completed)
{
    top_ = IdentityOf(top);
    topCompleted_ = std::move(completed);
}

void WinBrowserEventSink::WhenTopPageFails(std::function<void()> failed) { topFailed_ = std::move(failed); }

void WinBrowserEventSink::NoteUserInput()
{
    hadInput_ = true;
    lastInput_ = clock_();
}

bool WinBrowserEventSink::UserGesture() const { return hadInput_ && clock_() - lastInput_ <= kGestureMilliseconds; }

std::string WinBrowserEventSink::NarrowText(const wchar_t* text)
{
    if (text == nullptr) return {};
    return Utf8FromWide(text);
}

HRESULT STDMETHODCALLTYPE WinBrowserEventSink::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, DIID_DWebBrowserEvents2)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE WinBrowserEventSink::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&references_));
}

ULONG STDMETHODCALLTYPE WinBrowserEventSink::Release()
{
    const LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE WinBrowserEventSink::GetTypeInfoCount(UINT* count)
{
    if (count) *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE WinBrowserEventSink::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE WinBrowserEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE WinBrowserEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*,
                                                      EXCEPINFO*, UINT*)
{
    if (parameters == nullptr || !attached_) return S_OK;
    // The control calls us from its own frames: no exception may leave.
    CallbackGuard::Run([&] {
        switch (id) {
        case DISPID_BEFORENAVIGATE2: BeforeNavigate2Event(*parameters); break;
        case DISPID_NEWWINDOW2: NewWindow2Event(*parameters); break;
        case DISPID_NEWWINDOW3: NewWindow3Event(*parameters); break;
        case DISPID_DOCUMENTCOMPLETE: DocumentCompleteEvent(*parameters); break;
        case DISPID_NAVIGATEERROR: NavigateErrorEvent(*parameters); break;
        default: break;
        }
    });
    return S_OK;
}

// BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel)
void WinBrowserEventSink::BeforeNavigate2Event(DISPPARAMS& parameters)
{
    if (parameters.cArgs < 7) return;
    const std::string url = NarrowText(TextOf(Argument(parameters, 5)));
    if (events_.BrowserBeforeNavigate(url, UserGesture())) {
        SetCancel(Argument(parameters, 0));
        return;
    }
    // A navigation of the control's own page begins afresh.
    if (top_ != nullptr && IdentityOf(ObjectOf(Argument(parameters, 6))) == top_) topNavigationFailed_ = false;
}

// NewWindow2(ppDisp, Cancel): no address; the window is refused.
void WinBrowserEventSink::NewWindow2Event(DISPPARAMS& parameters)
{
    if (parameters.cArgs < 2) return;
    SetCancel(Argument(parameters, 0));
}

// NewWindow3(ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl): the window is
// refused and its address is treated as a navigation of the panel.
void WinBrowserEventSink::NewWindow3Event(DISPPARAMS& parameters)
{
    if (parameters.cArgs < 5) return;
    SetCancel(Argument(parameters, 3));
    const std::string url = NarrowText(TextOf(Argument(parameters, 0)));
    if (!url.empty()) events_.BrowserBeforeNavigate(url, UserGesture());
}

// DocumentComplete(pDisp, URL): once for each frame and last for the control
// itself, whose pDisp is the control.
void WinBrowserEventSink::DocumentCompleteEvent(DISPPARAMS& parameters)
{
    if (parameters.cArgs < 2 || top_ == nullptr || !topCompleted_) return;
    if (IdentityOf(ObjectOf(Argument(parameters, 1))) != top_) return;
    if (topNavigationFailed_) return;
    topCompleted_();
}

// NavigateError(pDisp, URL, TargetFrameName, StatusCode, Cancel). The status
// is an HTTP status (100 to 599) when the server answered, else the
// system's error (INET_E_..., negative as a 32-bit number).
void WinBrowserEventSink::NavigateErrorEvent(DISPPARAMS& parameters)
{
    if (parameters.cArgs < 5 || top_ == nullptr) return;
    if (IdentityOf(ObjectOf(Argument(parameters, 4))) != top_) return;
    VARIANT* status = Argument(parameters, 1);
    if (status != nullptr && status->vt == (VT_BYREF | VT_VARIANT) && status->pvarVal != nullptr)
        status = status->pvarVal;
    long code = 0;
    if (status != nullptr && status->vt == VT_I4) code = status->lVal;
    if (status != nullptr && status->vt == (VT_BYREF | VT_I4) && status->plVal != nullptr) code = *status->plVal;
    if (code >= 100 && code <= 599) return;
    SetCancel(Argument(parameters, 0));
    topNavigationFailed_ = true;
    if (topFailed_) topFailed_();
}

}  // namespace platform::windows
