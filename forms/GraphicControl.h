// A windowless control: it paints on its parent's surface through a canvas
// whose origin is its top-left corner, clipped to its bounds.
#pragma once

#include "Canvas.h"
#include "Control.h"

namespace forms {

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);

    // The canvas on the parent's surface. Inside a host repaint it is
    // clipped to the repainted part; otherwise to the whole control. Without
    // a parent on a form it draws nothing.
    TCanvas& Canvas();

protected:
    friend class TWinControl;

    // Draws the control; the host has painted the background beneath first.
    virtual void Paint() {}

    // Draws the control at once over what the surface shows (no background),
    // and has the form's window show it now. Nothing happens while the
    // control is hidden or not on a form.
    void PaintImmediately();

private:
    void PaintOnHost(TSurface& surface, TPoint origin, const TRect& area);
    void BindToParent();
    // Runs Paint on the canvas as bound now.
    void PaintBound();

    TCanvas canvas_;
    // While set, Canvas() keeps the binding made for the paint in progress.
    bool paintBinding_ = false;
};

}  // namespace forms
