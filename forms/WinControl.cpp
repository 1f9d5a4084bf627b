/*
 * Keeps a control's children in a windowless list and a windowed list, and routes messages, hit
 * tests, painting and alignment through both. InsertControl and RemoveControl set the child's
 * parent_. For a windowed child they also create or free its native side, to match whether the
 * form's window exists. Painting walks down the tree, adding each control's Left/Top to the
 * surface origin and narrowing the area to each client rectangle. Destruction leaves the parent
 * first, then lets the children go without deleting them.
 */
#include "WinControl.h"

#include <algorithm>

#include "Form.h"
#include "GraphicControl.h"
#include "Surface.h"

namespace forms {

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl()
{
    // This runs before RemoveControl, which tests csDestroying to decide whether to free this
    // control's native side.
    Destroying();
    // Leave the parent while still a windowed control, so it finds this one
    // in the right list.
    if (Parent()) Parent()->RemoveControl(this);
    // Children owned elsewhere outlive their parent; they are only let go.
    for (TControl* c : graphicControls_) c->parent_ = nullptr;
    // Each child's parent_ is cleared, so a child that outlives this control does not point back
    // at it.
    for (TControl* c : winControls_) c->parent_ = nullptr;
    graphicControls_.clear();
    winControls_.clear();
}

// Indexes below the number of windowless children select one of them, and the rest select a
// windowed child. For example, with 3 windowless and 2 windowed children, index 4 gives
// winControls_[1]. There is no range check, so index must lie in 0..ControlCount()-1.
TControl* TWinControl::Controls(int index) const
{
    const int graphics = static_cast<int>(graphicControls_.size());
    if (index < graphics) return graphicControls_[index];
    return winControls_[index - graphics];
}

void TWinControl::Broadcast(TMessage& message)
{
    // A receiver may change the children; the message goes to those present
    // when it was sent.
    std::vector<TControl*> receivers(graphicControls_.begin(), graphicControls_.end());
    receivers.insert(receivers.end(), winControls_.begin(), winControls_.end());
    for (TControl* c : receivers) {
        c->Dispatch(message);
        // A non-zero Result stops the broadcast at this child, and later children do not see the
        // message.
        if (message.Result != 0) return;
    }
}

TControl* TWinControl::ControlAtPos(TPoint point, bool allowDisabled, bool allowWinControls) const
{
    auto hit = [&](const TControl* c) {
        // BoundsRect is relative to this control's client origin, the same frame as point.
        return c->Visible() && (c->Enabled() || allowDisabled) && c->BoundsRect().Contains(point.x, point.y);
    };
    // Windowed children are tested only when allowWinControls is set, and always before windowless
    // ones. Each list is searched from its end, so the last-inserted child wins.
    if (allowWinControls)
        for (auto it = winControls_.rbegin(); it != winControls_.rend(); ++it)
            if (hit(*it)) return *it;
    for (auto it = graphicControls_.rbegin(); it != graphicControls_.rend(); ++it)
        if (hit(*it)) return *it;
    return nullptr;
}

void TWinControl::InvalidateRect(const TRect& area)
{
    // Each level clips the area to its own client rectangle and shifts it by Left/Top into its
    // parent's coordinates. A hidden control, or one without a parent, marks nothing.
    const TRect clipped = IntersectRects(area, ClientRect());
    if (clipped.Empty() || !Parent() || !Visible()) return;
    Parent()->InvalidateRect(OffsetRect(clipped, Left(), Top()));
}

void TWinControl::HandleNeeded()
{
    if (handleAllocated_) return;
    TForm* form = ParentForm();
    if (!form) return;
    // If the form's call did not reach this control, the tree is created directly from here.
    // Without a form, nothing happens.
    form->HandleNeeded();  // creates the whole tree, this control included
    if (!handleAllocated_) CreateHandleTree();
}

TSurface* TWinControl::PaintSurface(TPoint& origin, TRect& clip)
{
    if (!Parent()) return nullptr;
    // Recursion up to the form. Each level adds its Left/Top to origin and narrows clip to its
    // client area; for example, a child at (10,20) adds 10 and 20 to the parent's origin.
    TSurface* surface = Parent()->PaintSurface(origin, clip);
    if (!surface) return nullptr;
    origin.x += Left();
    origin.y += Top();
    clip = IntersectRects(clip, Bounds(origin.x, origin.y, ClientWidth(), ClientHeight()));
    return surface;
}

void TWinControl::KeyPress(char& key)
{
    if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::PaintWindow(TSurface& surface, TPoint origin, const TRect& area)
{
    // The fill covers only the part of the asked area that lies inside the client rectangle at
    // origin.
    surface.Fill(IntersectRects(area, Bounds(origin.x, origin.y, ClientWidth(), ClientHeight())),
                 ColorToPixel(Color()));
    PaintControls(surface, origin, area);
}

void TWinControl::PaintControls(TSurface& surface, TPoint origin, const TRect& area)
{
    const TRect mine = IntersectRects(area, Bounds(origin.x, origin.y, ClientWidth(), ClientHeight()));
    if (mine.Empty()) return;
    for (TControl* c : graphicControls_) {
        if (!c->Visible()) continue;
        // The child's bounds are moved into surface coordinates. Their top-left corner becomes the
        // child's origin, and only the overlap with mine is painted.
        const TRect bounds = OffsetRect(c->BoundsRect(), origin.x, origin.y);
        const TRect part = IntersectRects(bounds, mine);
        if (part.Empty()) continue;
        // Every entry of graphicControls_ is cast to TGraphicControl, so every windowless child
        // must be one.
        static_cast<TGraphicControl*>(c)->PaintOnHost(surface, TPoint{bounds.left, bounds.top}, part);
    }
    // Windowed children lie over the windowless ones.
    for (TWinControl* w : winControls_) {
        if (!w->Visible()) continue;
        const TRect bounds = OffsetRect(w->BoundsRect(), origin.x, origin.y);
        const TRect part = IntersectRects(bounds, mine);
        if (part.Empty()) continue;
        w->PaintWindow(surface, TPoint{bounds.left, bounds.top}, part);
    }
}

// Only alClient is handled. Each alClient child gets the full client area, so several of them
// overlap.
void TWinControl::Realign()
{
    for (TControl* c : graphicControls_)
        if (c->Align() == alClient) c->SetBounds(0, 0, ClientWidth(), ClientHeight());
    for (TControl* c : winControls_)
        if (c->Align() == alClient) c->SetBounds(0, 0, ClientWidth(), ClientHeight());
}

// Every bounds change lays out the alClient children again, for the new client size.
void TWinControl::BoundsChanged() { Realign(); }

void TWinControl::FontChanged()
{
    TControl::FontChanged();
    // Each child, windowless and windowed, is told the parent's font changed.
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->ParentFontChanged();
}

void TWinControl::ColorChanged()
{
    TControl::ColorChanged();
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->ParentColorChanged();
}

void TWinControl::InsertControl(TControl* control)
{
    // parent_ is set before CreateHandleTree, so CreateWnd can reach the form through the parent
    // chain.
    control->parent_ = this;
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        winControls_.push_back(w);
        TForm* form = ParentForm();
        // A windowed child added after the form's window exists gets its native side at once.
        // Before that, the form creates it later.
        if (form && form->HandleAllocated()) w->CreateHandleTree();
    } else {
        graphicControls_.push_back(control);
    }
    if (control->Align() != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* control)
{
    // The form is told while the child still has this control as its parent.
    if (TForm* form = ParentForm()) form->ControlRemoved(control);
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        // A control being destroyed frees its own native side.
        if (!w->InState(csDestroying)) w->DestroyHandleTree();
        // The erase-remove removes every occurrence of the child from the list.
        winControls_.erase(std::remove(winControls_.begin(), winControls_.end(), w), winControls_.end());
    } else {
        graphicControls_.erase(std::remove(graphicControls_.begin(), graphicControls_.end(), control),
                               graphicControls_.end());
    }
    control->parent_ = nullptr;
}

void TWinControl::CreateHandleTree()
{
    // handleAllocated_ is set before CreateWnd, so HandleAllocated is already true inside it. The
    // children are visited even when this control already had its native side, so newly added
    // windowed children still get theirs.
    if (!handleAllocated_) {
        handleAllocated_ = true;
        CreateWnd();
    }
    for (TWinControl* w : winControls_) w->CreateHandleTree();
}

void TWinControl::DestroyHandleTree()
{
    // Children are freed before their parent, even when this control itself has no native side.
    for (TWinControl* w : winControls_) w->DestroyHandleTree();
    if (!handleAllocated_) return;
    handleAllocated_ = false;
    DestroyWnd();
}

}  // namespace forms
