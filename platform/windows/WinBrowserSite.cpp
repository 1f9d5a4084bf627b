/*
 * The COM side of the browser site: one reference count serves its three interfaces, and the
 * control learns from it the host window and a fixed rectangle. The count starts at 1 from the
 * constructor, so the creator holds a reference it must release.
 */
#include "platform/windows/WinBrowserSite.h"

namespace platform::windows {

HRESULT STDMETHODCALLTYPE WinBrowserSite::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // IUnknown always maps through IOleClientSite, so every IUnknown query gives the same pointer,
    // the object's identity.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite))
        *object = static_cast<IOleClientSite*>(this);
    else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite))
        *object = static_cast<IOleInPlaceSite*>(this);
    else if (IsEqualIID(iid, IID_IOleInPlaceFrame) || IsEqualIID(iid, IID_IOleInPlaceUIWindow))
        *object = static_cast<IOleInPlaceFrame*>(this);
    if (*object == nullptr) return E_NOINTERFACE;
    // A reference is added only when an interface was found; the caller owns it.
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE WinBrowserSite::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }

ULONG STDMETHODCALLTYPE WinBrowserSite::Release()
{
    const LONG left = ::InterlockedDecrement(&references_);
    // The site deletes itself when the last reference goes.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE WinBrowserSite::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE WinBrowserSite::GetContainer(IOleContainer** container)
{
    if (container) *container = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE WinBrowserSite::GetWindow(HWND* window)
{
    if (window == nullptr) return E_POINTER;
    *window = window_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE WinBrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                                           LPRECT position, LPRECT clip,
                                                           LPOLEINPLACEFRAMEINFO frameInfo)
{
    // The frame is this same object, handed out with its own reference for the control to release.
    if (frame) {
        *frame = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
    }
    if (document) *document = nullptr;
    // Position and clip are the same fixed rectangle.
    if (position) *position = bounds_;
    if (clip) *clip = bounds_;
    if (frameInfo) {
        frameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
        frameInfo->fMDIApp = FALSE;
        frameInfo->hwndFrame = window_;
        frameInfo->haccel = nullptr;
        frameInfo->cAccelEntries = 0;
    }
    return S_OK;
}

}  // namespace platform::windows
