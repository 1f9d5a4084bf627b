/*
 * Top-level window behaviour: the form paints its controls into an off-screen surface, collects
 * invalid areas in pending_ and flushes them in Update, and turns the window system's mouse, key
 * and close callbacks into control events. Mouse input goes to the control under the pointer or to
 * the one holding the left-button capture, with coordinates converted to that control's client
 * space. Handler exceptions raised inside Guarded are shown through Application instead of
 * propagating out. Idle sends the pointer enter and leave messages and repaints what is pending.
 */
#include "Form.h"

#include <algorithm>

#include "Application.h"
#include "SysUtils.h"

namespace forms {

namespace {

TMouseButton ButtonOf(platform::MouseButton button)
{
    switch (button) {
    case platform::MouseButton::Right: return mbRight;
    case platform::MouseButton::Middle: return mbMiddle;
    default: return mbLeft;
    }
}

TShiftState ButtonBit(TMouseButton button)
{
    switch (button) {
    case mbRight: return ssRight;
    case mbMiddle: return ssMiddle;
    default: return ssLeft;
    }
}

// True when `control` is `ancestor` or lies inside it.
bool IsWithin(const TControl* control, const TControl* ancestor)
{
    for (const TControl* c = control; c; c = c->Parent())
        if (c == ancestor) return true;
    return false;
}

}  // namespace

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner)
{
    // Set directly because SetVisible on a form shows or hides the window.
    visible_ = false;
    SetParentFont(false);
    SetColor(clBtnFace);
}

TForm::~TForm()
{
    Destroying();
    // The controls go while the form is whole (they tell it they leave), and
    // before the native window that their own native sides live in.
    DestroyComponents();
    native_.reset();
}

template <class Work>
void TForm::Guarded(Work&& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        // Without an Application the exception is dropped.
        if (Application) Application->ShowException(e);
    } catch (...) {
        if (Application) Application->ShowException(Exception("Unknown exception"));
    }
}

void TForm::SetCaption(const std::string& caption)
{
    if (caption == caption_) return;
    caption_ = caption;
    if (native_) native_->SetCaption(caption_);
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    // Compared against the clamped sizes so a negative value that clamps to the current size does
    // not throw.
    if (native_ && (std::max(width, 0) != Width() || std::max(height, 0) != Height()))
        throw EInvalidOperation("The size of a form is fixed once its window exists");
    TWinControl::SetBounds(left, top, width, height);
}

void TForm::BoundsChanged()
{
    if (surface_.Width() != Width() || surface_.Height() != Height()) {
        // The surface is rebuilt at the new size; the pending area referred to the old one, so it
        // is dropped and the form is invalidated afresh.
        surface_.SetSize(Width(), Height(), ColorToPixel(Color()));
        pending_ = {};
        Invalidate();
    }
    TWinControl::BoundsChanged();
}

platform::NativeWindow& TForm::Handle()
{
    HandleNeeded();
    return *native_;
}

void TForm::HandleNeeded()
{
    if (HandleAllocated()) return;
    CreateHandleTree();
}

void TForm::CreateWnd()
{
    native_ = platform::CurrentWindowSystem().CreateMainWindow(Width(), Height(), surface_.View(), *this);
    if (!native_) throw EInvalidOperation("The window system could not create the window");
    native_->SetCaption(caption_);
}

void TForm::DoCreate()
{
    if (!OnCreate) return;
    try {
        OnCreate(this);
    } catch (const std::exception& e) {
        if (Application) Application->ShowException(e);
    }
}

void TForm::Show()
{
    if (showing_) return;
    // An exception from the show handler is reported; the window still
    // opens.
    Guarded([this] {
        if (OnShow) OnShow(this);
    });
    PlaceOnFirstShow();
    visible_ = true;
    showing_ = true;
    Update();
    Handle().ShowAt(Left(), Top());
}

void TForm::PlaceOnFirstShow()
{
    if (placed_) return;
    placed_ = true;
    if (position_ != poDesktopCenter && position_ != poScreenCenter) return;
    // Centred on one monitor's work area, the one the user is looking at; a
    // work area smaller than the window puts the window's top left corner
    // (the title strip, where the user drags it) at the area's own.
    const platform::Rect area = platform::CurrentWindowSystem().WorkAreaForNewWindow();
    // Example: a work area starting at 0 and 1920 wide with an 800-wide form gives left 560; a
    // 600-wide area gives max(0,-100) = 0, so left = area.left.
    const int left = area.left + std::max(0, (area.Width() - Width()) / 2);
    const int top = area.top + std::max(0, (area.Height() - Height()) / 2);
    // The base SetBounds, so this class's fixed-size check is skipped; the size is unchanged
    // anyway.
    TWinControl::SetBounds(left, top, Width(), Height());
}

void TForm::Hide()
{
    visible_ = false;
    if (!showing_) return;
    showing_ = false;
    if (native_) native_->Hide();
}

void TForm::SetVisible(bool visible)
{
    // While a description is being read, a stored Visible is only remembered; Loaded shows the
    // form once the whole form exists.
    if (InState(csLoading)) {
        showAfterLoading_ = visible;
        return;
    }
    if (visible)
        Show();
    else
        Hide();
}

void TForm::Loaded()
{
    TWinControl::Loaded();
    if (!showAfterLoading_) return;
    showAfterLoading_ = false;
    Show();
}

void TForm::Close()
{
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    if (!canClose) return;
    // Any action other than caNone goes on to close; OnClose may change it.
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    if (action == caNone) return;
    // Closing the main form ends the application instead of hiding it.
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    // The owner frees a form; closing only hides it.
    Hide();
}

void TForm::Idle()
{
    Guarded([this] {
        // Hit-tested with disabled controls allowed, so a disabled control still gets enter and
        // leave.
        TControl* now = pointerInside_ ? ControlAtPoint(pointer_.x, pointer_.y, true) : nullptr;
        if (now == mouseControl_) return;
        TControl* old = mouseControl_;
        mouseControl_ = now;
        // While a control holds the capture only it hears of the pointer
        // leaving or coming back.
        if (old && (!capture_ || old == capture_)) old->Perform(CM_MOUSELEAVE, 0, 0);
        // The now == mouseControl_ check skips the enter when the leave handler changed the
        // tracked control, e.g. by removing the new one.
        if (now && now == mouseControl_ && (!capture_ || now == capture_)) now->Perform(CM_MOUSEENTER, 0, 0);
    });
    // Guarded separately, so an exception in the pointer handlers does not skip the repaint.
    Guarded([this] { Update(); });
}

// Parts outside the client rectangle are dropped; pending_ grows to the union of all requests
// until Update.
void TForm::InvalidateRect(const TRect& area) { pending_ = UnionRects(pending_, IntersectRects(area, ClientRect())); }

void TForm::Update()
{
    if (pending_.Empty()) return;
    const TRect area = pending_;
    // Cleared before painting so invalidations raised while painting queue for the next Update.
    pending_ = {};
    PaintWindow(surface_, TPoint{0, 0}, area);
    if (native_) native_->Invalidate(area);
}

void TForm::PresentNow(const TRect& area)
{
    const TRect clipped = IntersectRects(area, ClientRect());
    if (!native_ || clipped.Empty()) return;
    native_->PresentNow(clipped);
}

TSurface* TForm::PaintSurface(TPoint& origin, TRect& clip)
{
    origin = TPoint{0, 0};
    clip = ClientRect();
    return &surface_;
}

TControl* TForm::ControlAtPoint(int x, int y, bool allowDisabled)
{
    if (!ClientRect().Contains(x, y)) return nullptr;
    TWinControl* container = this;
    TPoint p{x, y};
    for (;;) {
        // Descends container by container, shifting the point into each child's client space, and
        // returns the deepest control hit, or the container itself where ControlAtPos finds no
        // child.
        TControl* c = container->ControlAtPos(p, allowDisabled, true);
        if (!c) return container;
        auto* w = dynamic_cast<TWinControl*>(c);
        if (!w) return c;
        container = w;
        p = TPoint{p.x - w->Left(), p.y - w->Top()};
    }
}

void TForm::ControlRemoved(TControl* control)
{
    // Any reference to the removed control or to one of its descendants is dropped; IsWithin of
    // null is false.
    if (IsWithin(capture_, control)) capture_ = nullptr;
    if (IsWithin(mouseControl_, control)) mouseControl_ = nullptr;
    if (IsWithin(activeControl_, control)) activeControl_ = nullptr;
}

TControl* TForm::PointerAt(int x, int y)
{
    pointer_ = {x, y};
    pointerInside_ = ClientRect().Contains(x, y);
    // The capture holder gets every event, even one outside it or outside the form.
    return capture_ ? capture_ : ControlAtPoint(x, y, false);
}

void TForm::HostMouseDown(platform::MouseButton hostButton, std::uint32_t shift, int x, int y, bool doubleClick)
{
    if (InState(csDestroying)) return;
    Guarded([&] {
        TControl* target = PointerAt(x, y);
        if (!target) return;
        const TMouseButton button = ButtonOf(hostButton);
        const TPoint origin = target->OriginInForm();
        // Form to client coordinates: a press at (115,75) on a control whose origin is (110,70)
        // arrives as (5,5).
        const int cx = x - origin.x, cy = y - origin.y;
        shift |= ButtonBit(button);
        // Other buttons neither capture nor arm a click.
        if (button != mbLeft) {
            target->MouseDown(button, shift, cx, cy);
            return;
        }
        // A left press captures the pointer until the left release.
        capture_ = target;
        if (doubleClick) {
            // The second press of a double click: no click is pending for
            // its release.
            target->clickPending_ = false;
            target->DblClick();
            target->MouseDown(mbLeft, shift | ssDouble, cx, cy);
            return;
        }
        target->clickPending_ = true;
        target->MouseDown(mbLeft, shift, cx, cy);
    });
}

void TForm::HostMouseMove(std::uint32_t shift, int x, int y)
{
    if (InState(csDestroying)) return;
    Guarded([&] {
        TControl* target = PointerAt(x, y);
        if (!target) return;
        const TPoint origin = target->OriginInForm();
        target->MouseMove(shift, x - origin.x, y - origin.y);
    });
}

void TForm::HostMouseUp(platform::MouseButton hostButton, std::uint32_t shift, int x, int y)
{
    if (InState(csDestroying)) return;
    Guarded([&] {
        TControl* target = PointerAt(x, y);
        const TMouseButton button = ButtonOf(hostButton);
        // The released button's bit is cleared from shift, where the press had set it.
        shift &= ~ButtonBit(button);
        // Cleared after PointerAt so the release still reaches the capturing control, and before
        // the target check so the capture ends even with no target.
        if (button == mbLeft) capture_ = nullptr;
        if (!target) return;
        const TPoint origin = target->OriginInForm();
        const int cx = x - origin.x, cy = y - origin.y;
        if (button == mbLeft && target->clickPending_) {
            target->clickPending_ = false;
            // A click only when released over the control.
            if (target->ClientRect().Contains(cx, cy)) target->Click();
        }
        target->MouseUp(button, shift, cx, cy);
    });
}

void TForm::ReleaseCapture()
{
    // Losing the capture also cancels the click its press armed.
    if (capture_) capture_->clickPending_ = false;
    capture_ = nullptr;
    if (native_) native_->ReleaseMouseCapture();
}

void TForm::HostMouseLeft() { pointerInside_ = false; }

void TForm::HostKeyChar(char key)
{
    if (InState(csDestroying)) return;
    Guarded([&] {
        // With key preview the form sees the key first and may swallow it
        // by setting it to 0.
        if (keyPreview_) {
            KeyPress(key);
            if (key == 0) return;
        }
        if (activeControl_ && activeControl_ != this) {
            activeControl_->KeyPress(key);
            return;
        }
        // With preview on, the form already had the key, so it is not given it twice.
        if (!keyPreview_) KeyPress(key);
    });
}

void TForm::HostCloseRequested()
{
    if (InState(csDestroying)) return;
    Guarded([this] { Close(); });
}

}  // namespace forms
