/*
 * Core control behaviour: bounds changes invalidate the old and new areas in the parent,
 * reparenting links the control through TWinControl and takes on the parent's font and colour, and
 * mouse enter and leave messages travel up the parent chain. Font and colour follow the parent's
 * until they are set directly on the control.
 */
#include "Control.h"

#include "Form.h"
#include "SysUtils.h"
#include "WinControl.h"

namespace forms {

TControl::TControl(TComponent* AOwner) : TComponent(AOwner)
{
    // takingParentFont_ tells a copy from the parent apart from an edit, so only an edit turns
    // ParentFont off.
    font_.OnChange = [this] {
        // A font changed by hand no longer follows the parent's.
        if (!takingParentFont_) parentFont_ = false;
        FontChanged();
    };
}

TControl::~TControl()
{
    Destroying();
    if (parent_) parent_->RemoveControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    // Negative sizes are clamped to 0 first, so SetWidth(-3) on a 0-wide control changes nothing.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    // The old area is invalidated before the move so that what the control covered is repainted,
    // then the new area.
    if (visible_) InvalidateArea(ClientRect());
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (visible_) InvalidateArea(ClientRect());
    BoundsChanged();
}

TPoint TControl::OriginInForm() const
{
    TPoint p{0, 0};
    // Sums the offsets of every control that has a parent, so the root's own position is left out:
    // a button at (10,20) in a panel at (100,50) on a form gives (110,70).
    for (const TControl* c = this; c && c->parent_; c = c->parent_) {
        p.x += c->left_;
        p.y += c->top_;
    }
    return p;
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_) return;
    // Walks up from the new parent; meeting this control there means the move would make a cycle.
    for (const TControl* p = parent; p; p = p->parent_)
        if (p == this) throw EInvalidOperation("A control cannot have itself or a child as its parent");
    if (parent_) {
        if (visible_) InvalidateArea(ClientRect());
        parent_->RemoveControl(this);
    }
    if (parent) parent->InsertControl(this);
    // No parent after the move (detached): nothing to inherit or repaint.
    if (!parent_) return;
    ParentFontChanged();
    ParentColorChanged();
    Invalidate();
}

TForm* TControl::ParentForm() const
{
    const TControl* c = this;
    while (c->parent_) c = c->parent_;
    return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_) return;
    visible_ = visible;
    InvalidateArea(ClientRect());
    VisibleChanged();
}

bool TControl::VisibleInForm() const
{
    const TControl* c = this;
    // A form ends the walk without its own visibility being checked; reaching the root without
    // meeting a form gives false.
    while (c && !dynamic_cast<const TForm*>(c)) {
        if (!c->visible_) return false;
        c = c->parent_;
    }
    return c != nullptr;
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Invalidate();
}

void TControl::SetAlign(TAlign align)
{
    if (align == align_) return;
    align_ = align;
    if (parent_) parent_->Realign();
}

void TControl::SetColor(TColor color)
{
    // Any direct set stops colour inheritance, even when the colour is unchanged.
    parentColor_ = false;
    if (color == color_) return;
    color_ = color;
    ColorChanged();
}

void TControl::SetParentColor(bool value)
{
    parentColor_ = value;
    if (value) ParentColorChanged();
}

void TControl::SetParentFont(bool value)
{
    parentFont_ = value;
    if (value) ParentFontChanged();
}

void TControl::ParentFontChanged()
{
    if (!parentFont_ || !parent_) return;
    takingParentFont_ = true;
    // Assign reports a change only when some value differs.
    font_.Assign(parent_->Font());
    takingParentFont_ = false;
}

void TControl::ParentColorChanged()
{
    if (!parentColor_ || !parent_ || parent_->Color() == color_) return;
    color_ = parent_->Color();
    ColorChanged();
}

void TControl::FontChanged() { Invalidate(); }
void TControl::ColorChanged() { Invalidate(); }

std::intptr_t TControl::Perform(std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam)
{
    TMessage message{msg, wParam, lParam, 0};
    Dispatch(message);
    return message.Result;
}

void TControl::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        // The parent hears of it too, told which child it was; the control's
        // own event fires only for the pointer's own enter or leave.
        if (parent_) parent_->Perform(message.Msg, 0, reinterpret_cast<std::intptr_t>(this));
        // A non-zero LParam is the child that forwarded the message, so a control's own handler
        // fires only when the message was sent to it directly, not passed up from a child.
        if (message.LParam != 0) return;
        const TNotifyEvent& handler = message.Msg == CM_MOUSEENTER ? OnMouseEnter : OnMouseLeave;
        if (handler) handler(this);
        return;
    }
    default: return;
    }
}

void TControl::Invalidate()
{
    if (!visible_) return;
    InvalidateArea(ClientRect());
}

void TControl::InvalidateArea(const TRect& area)
{
    if (!parent_) return;
    parent_->InvalidateRect(OffsetRect(area, left_, top_));
}

void TControl::Click()
{
    if (OnClick) OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

}  // namespace forms
