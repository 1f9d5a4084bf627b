// A push button drawn entirely from pictures: a normal look (the normal
// picture tiled over the button), a hover look and a pressed look (each its
// own picture drawn once, or the normal look when there is none). It can be
// latched checked, which shows the pressed look; buttons under one parent
// that share a non-zero CheckGroup behave like radio buttons. It sizes itself
// to its normal picture.
//
// Every change of look is drawn at once over the old one, without the
// parent's background in between: where the new look leaves pixels undrawn,
// the old look stays until the host next repaints the area.
#pragma once

#include <cstdint>
#include <memory>

#include "forms/ClassRegistry.h"
#include "forms/GraphicControl.h"
#include "forms/Picture.h"

namespace components {

enum TImageButtonState : std::int32_t { ibsNormal = 0, ibsHover = 1, ibsPressed = 2 };

class TImageButton : public forms::TGraphicControl {
public:
    explicit TImageButton(forms::TComponent* AOwner);
    ~TImageButton() override;

    // The button's own pictures. Changing one in place neither redraws nor
    // resizes the button; writing the property does.
    forms::TPicture& Image() { return *image_; }
    forms::TPicture& DownImage() { return *downImage_; }
    forms::TPicture& OverImage() { return *overImage_; }
    forms::TPicture& DisableImage() { return *disableImage_; }
    // Copy `value` into the button's picture (the caller keeps its own);
    // the button's own picture object changes nothing.
    void SetImage(const forms::TPicture& value);
    void SetDownImage(const forms::TPicture& value);
    void SetOverImage(const forms::TPicture& value);
    // Stored only; redraws while the button is disabled.
    void SetDisableImage(const forms::TPicture& value);

    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    int CheckGroup() const { return checkGroup_; }
    void SetCheckGroup(int value) { checkGroup_ = value; }
    bool Transparent() const { return transparent_; }
    // Shows from the next paint on.
    void SetTransparent(bool value) { transparent_ = value; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool value) { allowAllUp_ = value; }
    // Stored only.
    int PushOffset() const { return pushOffset_; }
    void SetPushOffset(int value) { pushOffset_ = value; }
    bool AutoSize() const { return autoSize_; }
    // True sizes the button to its normal picture (also when it already was
    // True); False keeps the size.
    void SetAutoSize(bool value);

    TImageButtonState PointerState() const { return pointerState_; }

    void Dispatch(forms::TMessage& message) override;

protected:
    void Paint() override;
    void MouseDown(forms::TMouseButton button, forms::TShiftState shift, int x, int y) override;
    void MouseMove(forms::TShiftState shift, int x, int y) override;
    void MouseUp(forms::TMouseButton button, forms::TShiftState shift, int x, int y) override;

private:
    void CMMouseEnter(forms::TMessage& message);
    void CMMouseLeave(forms::TMessage& message);
    void CMButtonPressed(forms::TMessage& message);
    void NotifyCheckGroup();
    void AdjustSize();
    // Draws the current look at once on the parent's surface.
    void Redraw() { PaintImmediately(); }
    void SetPointerState(TImageButtonState state);

    void PaintPlaceholder(forms::TCanvas& canvas);
    void PaintNormalLook(forms::TCanvas& canvas);
    void PaintPictureOrNormalLook(forms::TCanvas& canvas, forms::TPicture& picture);

    std::unique_ptr<forms::TPicture> overImage_;
    std::unique_ptr<forms::TPicture> downImage_;
    std::unique_ptr<forms::TPicture> image_;
    TImageButtonState pointerState_ = ibsNormal;
    bool autoSize_ = true;
    bool checked_ = false;
    std::int32_t checkGroup_ = 0;
    std::unique_ptr<forms::TPicture> disableImage_;
    bool transparent_ = false;
    bool allowAllUp_ = false;
    std::int32_t pushOffset_ = 0;
};

// Makes "TImageButton" known to the stored-form reader. Call it once before
// reading a description that holds image buttons.
void RegisterImageButton(forms::TClassRegistry& registry = forms::TClassRegistry::Global());

}  // namespace components
