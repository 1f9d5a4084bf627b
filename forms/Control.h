// The base of every control: bounds, parent, visibility, enabled state,
// alignment, font and colour, mouse events and the control messages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Classes.h"
#include "Font.h"
#include "Graphics.h"
#include "Messages.h"
#include "platform/WindowSystem.h"

namespace forms {

class TWinControl;
class TForm;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;

// Held keys and buttons: the platform's bits (ssShift, ssAlt, ssCtrl, ssLeft,
// ssRight, ssMiddle, ssDouble).
using TShiftState = std::uint32_t;
using platform::ssAlt;
using platform::ssCtrl;
using platform::ssDouble;
using platform::ssLeft;
using platform::ssMiddle;
using platform::ssRight;
using platform::ssShift;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
using enum TAlign;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // --- Bounds, in the parent's client coordinates ------------------------
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
    void SetTop(int value) { SetBounds(left_, value, width_, height_); }
    void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
    void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
    virtual int ClientWidth() const { return width_; }
    virtual int ClientHeight() const { return height_; }
    TRect ClientRect() const { return TRect{0, 0, ClientWidth(), ClientHeight()}; }
    // The control's top-left corner on its form's surface.
    TPoint OriginInForm() const;

    // --- Place in the tree --------------------------------------------------
    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    // The form the control lies on (itself for a form), or null.
    TForm* ParentForm() const;

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    // Visible, and so is every container between it and its form.
    bool VisibleInForm() const;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool value);
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);

    // Stored and otherwise unused here (no hints, no cursors in the stand-in).
    std::string Hint;
    bool ShowHint = false;
    int Cursor = 0;

    // --- Events -------------------------------------------------------------
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // --- Messages -----------------------------------------------------------
    // Sends one message to the control and returns its Result.
    std::intptr_t Perform(std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam);
    // Handles one message; derived controls handle theirs and pass the rest
    // on to the base.
    virtual void Dispatch(TMessage& message);

    // Asks the host to repaint the control's area (background first).
    virtual void Invalidate();

    // A left press on the control is pending a click (until the release).
    bool ClickPending() const { return clickPending_; }

protected:
    // Raise OnClick and OnDblClick.
    virtual void Click();
    virtual void DblClick();
    // Raise OnMouseDown, OnMouseMove and OnMouseUp; X and Y in client
    // coordinates.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

    // After the bounds changed, the visibility changed, the font or the
    // colour changed.
    virtual void BoundsChanged() {}
    virtual void VisibleChanged() {}
    virtual void FontChanged();
    virtual void ColorChanged();

    // Invalidates `area` (client coordinates) of the control, also when it is
    // not visible (to repaint what it covered).
    void InvalidateArea(const TRect& area);

private:
    friend class TWinControl;
    friend class TForm;

    void ParentFontChanged();
    void ParentColorChanged();

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TWinControl* parent_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    TAlign align_ = alNone;
    TColor color_ = clWindow;
    bool parentColor_ = true;
    TFont font_;
    bool parentFont_ = true;
    bool takingParentFont_ = false;
    bool clickPending_ = false;
};

}  // namespace forms
