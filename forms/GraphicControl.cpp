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
    PaintBound();
}

void TGraphicControl::PaintBound()
{
    // While Paint runs the canvas stays bound where the caller bound it,
    // also when Paint throws.
    struct Binding {
        bool& flag;
        ~Binding() { flag = false; }
    } binding{paintBinding_};
    paintBinding_ = true;
    Paint();
}

void TGraphicControl::PaintImmediately()
{
    // A hidden control must not leave its look on the parent.
    if (!VisibleInForm()) return;
    BindToParent();
    if (!canvas_.Bound()) return;
    const TRect area = canvas_.ClipRect();
    const TRect onSurface = OffsetRect(area, canvas_.Origin().x, canvas_.Origin().y);
    PaintBound();
    if (TForm* form = ParentForm()) form->PresentNow(onSurface);
}

}  // namespace forms
