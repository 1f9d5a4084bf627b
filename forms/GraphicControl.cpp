#include "GraphicControl.h"

#include "Form.h"
#include "WinControl.h"

namespace forms {

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

TCanvas& TGraphicControl::Canvas()
{
    if (!paintBinding_) BindToParent();
    return canvas_;
}

void TGraphicControl::BindToParent()
{
    TPoint origin{0, 0};
    TRect clip;
    TSurface* surface = Parent() ? Parent()->PaintSurface(origin, clip) : nullptr;
    if (!surface) {
        canvas_.Unbind();
        return;
    }
    const TRect bounds = OffsetRect(BoundsRect(), origin.x, origin.y);
    canvas_.Bind(surface, TPoint{bounds.left, bounds.top}, IntersectRects(bounds, clip));
}

void TGraphicControl::PaintOnHost(TSurface& surface, TPoint origin, const TRect& area)
{
    canvas_.Bind(&surface, origin, area);
    paintBinding_ = true;
    try {
        Paint();
    } catch (...) {
        paintBinding_ = false;
        throw;
    }
    paintBinding_ = false;
}

void TGraphicControl::PaintImmediately()
{
    // A hidden control must not leave its look on the parent.
    if (!VisibleInForm()) return;
    BindToParent();
    if (!canvas_.Bound()) return;
    const TRect area = canvas_.ClipRect();
    const TRect onSurface = OffsetRect(area, canvas_.Origin().x, canvas_.Origin().y);
    paintBinding_ = true;
    try {
        Paint();
    } catch (...) {
        paintBinding_ = false;
        throw;
    }
    paintBinding_ = false;
    if (TForm* form = ParentForm()) form->PresentNow(onSurface);
}

}  // namespace forms
