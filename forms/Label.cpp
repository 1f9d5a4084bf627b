/*
 * A text control that draws its caption on the parent's surface. Setters that change the text, its
 * underlining or the font call AdjustBounds, which resizes an auto-sized label to the measured
 * text. While the form is being read, resizing waits until Loaded runs it once.
 */
#include "Label.h"

namespace forms {

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 65, 17); }

void TLabel::SetCaption(const std::string& caption)
{
    if (caption == caption_) return;
    caption_ = caption;
    // Resize before repainting, so the new size is the one invalidated.
    AdjustBounds();
    Invalidate();
}

void TLabel::SetTransparent(bool value)
{
    if (value == transparent_) return;
    transparent_ = value;
    Invalidate();
}

void TLabel::SetAutoSize(bool value)
{
    if (value == autoSize_) return;
    autoSize_ = value;
    AdjustBounds();
}

void TLabel::SetShowAccelChar(bool value)
{
    if (value == showAccelChar_) return;
    showAccelChar_ = value;
    AdjustBounds();
    Invalidate();
}

void TLabel::Loaded()
{
    TGraphicControl::Loaded();
    // The resize skipped during loading, now done with the whole font read.
    AdjustBounds();
}

void TLabel::FontChanged()
{
    TGraphicControl::FontChanged();
    AdjustBounds();
}

// Tabs are always expanded. The prefix flag turns "&File" into an underlined F and "&&" into one
// ampersand, matching what is measured.
unsigned TLabel::TextFlags() const { return tfExpandTabs | (showAccelChar_ ? tfPrefix : 0u); }

void TLabel::AdjustBounds()
{
    // While the stored form is read the size waits for the whole font.
    if (!autoSize_ || InState(csLoading)) return;
    // A fresh canvas only measures, so sizing does not need the label to be on a surface.
    TCanvas measure;
    measure.Font() = Font();
    const int width = measure.TextWidth(caption_, TextFlags());
    // Width follows TextWidth with the same flags as drawing, so an ampersand that is not drawn is
    // not counted either.
    SetBounds(Left(), Top(), width, measure.TextHeight(caption_));
}

void TLabel::Paint()
{
    TCanvas& canvas = Canvas();
    // An opaque label first clears its whole box in its own colour.
    if (!transparent_) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(Color());
        canvas.FillRect(ClientRect());
    }
    canvas.Brush().SetStyle(bsClear);
    canvas.Font() = Font();
    if (!Enabled()) {
        // Disabled text: an embossed grey.
        canvas.Font().SetColor(clBtnHighlight);
        // The highlight copy one pixel down and right, then the shadow copy on top at the origin,
        // leaves a light edge below and right of each stroke.
        canvas.DrawText(1, 1, caption_, TextFlags());
        canvas.Font().SetColor(clBtnShadow);
        canvas.DrawText(0, 0, caption_, TextFlags());
        return;
    }
    canvas.DrawText(0, 0, caption_, TextFlags());
}

}  // namespace forms
