// The event sink of the system's WebBrowser control: an IDispatch connected
// to DWebBrowserEvents2. It hands the before-navigate event to BrowserEvents
// (and cancels when asked), tells the view when the control's own document
// (not a frame's) has completed, and stops every new window: the panel's rule is
// that nothing opens inside the launcher except its own page, so a link that
// asks for a new window is cancelled and its address goes through the same
// rule as any later navigation.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <functional>
#include <string>

#include "platform/WindowSystem.h"

namespace platform::windows {

class WinBrowserEventSink : public IDispatch {
public:
    // How long after a user's click or key a navigation still counts as
    // following it: long enough for a page's script to act on the click,
    // short enough that a page cannot keep a gesture for later.
    static constexpr ULONGLONG kGestureMilliseconds = 1000;

    // `clock` gives the time in milliseconds (the system's tick count when
    // not given).
    explicit WinBrowserEventSink(BrowserEvents& events, std::function<ULONGLONG()> clock = {});
    virtual ~WinBrowserEventSink() = default;

    // The events stop reaching BrowserEvents (the view is going away while
    // the control may still hold the sink).
    void Detach() { attached_ = false; }

    // Runs `completed` at each DocumentComplete of `top`, the control itself
    // (the events of its frames name the frame instead). `top` is compared
    // by its identity and not held: the control outlives the sink's use.
    void WhenTopDocumentCompletes(IUnknown* top, std::function<void()> completed);
    // Runs `failed` when the control's own page cannot be reached: a
    // NavigateError of `top` (as given above) with no HTTP status, the
    // server not answering at all. The control's error page is cancelled,
    // and a DocumentComplete of the same navigation no longer counts as a
    // page that loaded. An HTTP status (a 404, say) is the server's own
    // answer, which the control shows as it is.
    void WhenTopPageFails(std::function<void()> failed);

    // A mouse button or key went down in the control: navigations within
    // kGestureMilliseconds after it report a user's gesture.
    void NoteUserInput();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override;

    // An address from the control in the launcher's text, UTF-8: every
    // character of it is kept.
    static std::string NarrowText(const wchar_t* text);

private:
    void BeforeNavigate2Event(DISPPARAMS& parameters);
    void NewWindow2Event(DISPPARAMS& parameters);
    void NewWindow3Event(DISPPARAMS& parameters);
    void DocumentCompleteEvent(DISPPARAMS& parameters);
    void NavigateErrorEvent(DISPPARAMS& parameters);

    bool UserGesture() const;

    BrowserEvents& events_;
    std::function<ULONGLONG()> clock_;
    bool hadInput_ = false;
    ULONGLONG lastInput_ = 0;
    IUnknown* top_ = nullptr;
    std::function<void()> topCompleted_;
    std::function<void()> topFailed_;
    // The control's current navigation of its own page has failed.
    bool topNavigationFailed_ = false;
    bool attached_ = true;
    LONG references_ = 1;
};

}  // namespace platform::windows
