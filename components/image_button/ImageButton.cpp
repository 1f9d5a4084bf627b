/*
 * A graphic control that draws one of several pictures depending on where the pointer is and
 * whether it is checked. Mouse handlers and the enter and leave messages move pointerState_
 * between normal, hover and pressed, and each change redraws. Paint picks the picture from that
 * state and falls back to tiling the normal picture when the chosen one is empty. Buttons sharing
 * a nonzero check group learn of each other through a CM_BUTTONPRESSED message broadcast by their
 * parent whenever one of them changes its checked state.
 */
#include "ImageButton.h"

#include "forms/Canvas.h"
#include "forms/Graphic.h"
#include "forms/WinControl.h"

namespace components {

using forms::TCanvas;
using forms::TMessage;
using forms::TPicture;

// All four pictures exist from construction, so the setters and Paint can dereference them without
// checking; they start empty.
TImageButton::TImageButton(forms::TComponent* AOwner)
    : forms::TGraphicControl(AOwner),
      overImage_(std::make_unique<TPicture>()),
      downImage_(std::make_unique<TPicture>()),
      image_(std::make_unique<TPicture>()),
      disableImage_(std::make_unique<TPicture>())
{
    // No size of its own until given one or sized to a picture.
    SetBounds(0, 0, 0, 0);
}

TImageButton::~TImageButton() = default;

// Passing the button's own picture returns at once instead of assigning it to itself; with
// AutoSize on, the button takes the new picture's size.
void TImageButton::SetImage(const TPicture& value)
{
    if (&value == image_.get()) return;
    image_->Assign(value);
    if (autoSize_) AdjustSize();
    Redraw();
}

void TImageButton::SetDownImage(const TPicture& value)
{
    if (&value == downImage_.get()) return;
    downImage_->Assign(value);
    Redraw();
}

void TImageButton::SetOverImage(const TPicture& value)
{
    if (&value == overImage_.get()) return;
    overImage_->Assign(value);
    Redraw();
}

// The disabled look matters only while the button is disabled, so the redraw happens only then.
void TImageButton::SetDisableImage(const TPicture& value)
{
    if (&value == disableImage_.get()) return;
    disableImage_->Assign(value);
    if (!Enabled()) Redraw();
}

void TImageButton::SetAutoSize(bool value)
{
    autoSize_ = value;
    if (autoSize_) AdjustSize();
}

void TImageButton::AdjustSize() { SetBounds(Left(), Top(), image_->Width(), image_->Height()); }

void TImageButton::SetChecked(bool value)
{
    if (value == checked_) return;
    checked_ = value;
    NotifyCheckGroup();
    Redraw();
}

// Group 0 or no parent sends nothing. WParam carries the group and LParam the sender as a TControl
// pointer, which CMButtonPressed casts back.
void TImageButton::NotifyCheckGroup()
{
    if (checkGroup_ == 0 || !Parent()) return;
    TMessage message{forms::CM_BUTTONPRESSED, checkGroup_,
                     reinterpret_cast<std::intptr_t>(static_cast<forms::TControl*>(this)), 0};
    Parent()->Broadcast(message);
}

void TImageButton::SetPointerState(TImageButtonState state)
{
    pointerState_ = state;
    Redraw();
}

void TImageButton::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case forms::CM_MOUSEENTER: CMMouseEnter(message); return;
    case forms::CM_MOUSELEAVE: CMMouseLeave(message); return;
    case forms::CM_BUTTONPRESSED: CMButtonPressed(message); return;
    default: forms::TGraphicControl::Dispatch(message);
    }
}

// Enter and leave end here: the parent does not hear of them.
void TImageButton::CMMouseEnter(TMessage&)
{
    if (pointerState_ == ibsNormal) SetPointerState(ibsHover);
}

void TImageButton::CMMouseLeave(TMessage&)
{
    if (pointerState_ == ibsHover) SetPointerState(ibsNormal);
}

void TImageButton::CMButtonPressed(TMessage& message)
{
    if (message.WParam != checkGroup_) return;
    auto* sender = dynamic_cast<TImageButton*>(reinterpret_cast<forms::TControl*>(message.LParam));
    if (!sender) return;
    if (sender != this) {
        // The flag is cleared directly so that no second broadcast starts from here.
        if (sender->Checked() && checked_) {
            // Unchecked directly: no notice of its own.
            checked_ = false;
            Redraw();
        }
        allowAllUp_ = sender->AllowAllUp();
        return;
    }
    // With AllowAllUp off, the sender rechecks itself when its own broadcast reaches it: clicking
    // a checked button calls SetChecked(false), and that broadcast then sets it back to true, so
    // the group never ends up all unchecked.
    if (!allowAllUp_) SetChecked(true);
}

void TImageButton::MouseDown(forms::TMouseButton button, forms::TShiftState shift, int x, int y)
{
    if (button == forms::mbLeft) SetPointerState(ibsPressed);
    forms::TGraphicControl::MouseDown(button, shift, x, y);
}

void TImageButton::MouseMove(forms::TShiftState shift, int x, int y)
{
    // A move also covers a missed enter message; a pressed button keeps its pressed look while the
    // pointer moves.
    if (pointerState_ == ibsNormal) SetPointerState(ibsHover);
    forms::TGraphicControl::MouseMove(shift, x, y);
}

void TImageButton::MouseUp(forms::TMouseButton button, forms::TShiftState shift, int x, int y)
{
    // A release toggles the checked state only after a press on this button; the state becomes
    // normal rather than hover.
    if (pointerState_ == ibsPressed) {
        pointerState_ = ibsNormal;
        if (checkGroup_ != 0) SetChecked(!checked_);
        Redraw();
    }
    forms::TGraphicControl::MouseUp(button, shift, x, y);
}

void TImageButton::Paint()
{
    TCanvas& canvas = Canvas();
    for (TPicture* picture : {downImage_.get(), overImage_.get(), image_.get()})
        if (forms::TGraphic* graphic = picture->Graphic()) graphic->SetTransparent(transparent_);

    if (!image_->Graphic()) {
        // At run time a button without its normal picture shows nothing at
        // all; in a form designer it shows where it is.
        if (InState(forms::csDesigning)) PaintPlaceholder(canvas);
        return;
    }
    switch (pointerState_) {
    case ibsHover: PaintPictureOrNormalLook(canvas, *overImage_); return;
    case ibsPressed: PaintPictureOrNormalLook(canvas, *downImage_); return;
    default:
        if (checked_)
            PaintPictureOrNormalLook(canvas, *downImage_);
        else
            PaintNormalLook(canvas);
        return;
    }
}

void TImageButton::PaintPlaceholder(TCanvas& canvas)
{
    canvas.Pen().SetStyle(forms::psDash);
    canvas.Pen().SetColor(forms::clWhite);
    canvas.Brush().SetStyle(forms::bsSolid);
    canvas.Brush().SetColor(forms::clGray);
    canvas.Rectangle(0, 0, Width(), Height());
    canvas.TextOut(2, 2, "(TImageButton)");
}

void TImageButton::PaintPictureOrNormalLook(TCanvas& canvas, TPicture& picture)
{
    if (!picture.Graphic()) {
        PaintNormalLook(canvas);
        return;
    }
    canvas.Draw(0, 0, *picture.Graphic());
}

void TImageButton::PaintNormalLook(TCanvas& canvas)
{
    const forms::TGraphic& graphic = *image_->Graphic();
    const int w = graphic.Width(), h = graphic.Height();
    // An empty picture would make the loop steps zero and never end. For example, a 100-wide
    // button with a 30-wide picture draws copies at x 0, 30, 60 and 90, and the last is cut at
    // 100.
    if (w <= 0 || h <= 0) return;
    // Tiles row after row from the top, each from the left; the canvas cuts
    // the copies at the button's edges.
    for (int y = 0; y < Height(); y += h)
        for (int x = 0; x < Width(); x += w) canvas.Draw(x, y, graphic);
}

void RegisterImageButton(forms::TClassRegistry& registry)
{
    // Pictures are read straight into the picture objects, so their setters
    // (and the resizing) do not run; AutoSize, stored after them, does.
    forms::TClassBuilder<TImageButton>("TImageButton", "TGraphicControl")
        .Creatable()
        .Picture("Image.Resource", &TImageButton::Image)
        .Picture("DownImage.Resource", &TImageButton::DownImage)
        .Picture("OverImage.Resource", &TImageButton::OverImage)
        .Bool("Checked", &TImageButton::SetChecked)
        .Int("CheckGroup", &TImageButton::SetCheckGroup)
        .Picture("DisableImage.Resource", &TImageButton::DisableImage)
        .Bool("Transparent", &TImageButton::SetTransparent)
        .Bool("AllowAllUp", &TImageButton::SetAllowAllUp)
        .Int("PushOffset", &TImageButton::SetPushOffset)
        .Bool("AutoSize", &TImageButton::SetAutoSize)
        .Register(registry);
}

}  // namespace components
