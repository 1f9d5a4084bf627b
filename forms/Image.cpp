/*
 * A windowless control that shows one held picture. Any change of the picture invalidates the
 * control, and Paint draws the graphic through the control's canvas at the corner or centred.
 */
#include "Image.h"

namespace forms {

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 105, 105);
    // A loaded, assigned or cleared picture repaints the control.
    picture_.OnChange = [this] { Invalidate(); };
}

void TImage::SetCenter(bool value)
{
    if (value == center_) return;
    center_ = value;
    Invalidate();
}

void TImage::SetTransparent(bool value)
{
    if (value == transparent_) return;
    transparent_ = value;
    Invalidate();
}

void TImage::Paint()
{
    TCanvas& canvas = Canvas();
    if (InState(csDesigning)) {
        canvas.Pen().SetStyle(psDash);
        canvas.Pen().SetColor(clBlack);
        canvas.Brush().SetStyle(bsClear);
        canvas.Rectangle(0, 0, Width(), Height());
    }
    TGraphic* graphic = picture_.Graphic();
    if (!graphic) return;
    // The flag is copied onto the held graphic on each paint, so the image's setting wins over the
    // graphic's own.
    graphic->SetTransparent(transparent_);
    int x = 0, y = 0;
    if (center_) {
        // Truncating division: a 50 px picture in 105 px gives x = 27; a larger picture gives a
        // negative offset and is cut at the edges.
        x = (Width() - graphic->Width()) / 2;
        y = (Height() - graphic->Height()) / 2;
    }
    canvas.Draw(x, y, *graphic);
}

}  // namespace forms
