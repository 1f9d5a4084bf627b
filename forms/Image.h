// A picture on a form. It draws its picture at the natural size, at its
// top-left corner or centred; transparently, a bitmap leaves out its
// transparent colour. Without a picture it draws nothing at run time, which
// makes an invisible area that still takes mouse presses.
#pragma once

#include "GraphicControl.h"
#include "Picture.h"

namespace forms {

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);

    TPicture& Picture() { return picture_; }
    bool Center() const { return center_; }
    void SetCenter(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);

protected:
    void Paint() override;

private:
    TPicture picture_;
    bool center_ = false;
    bool transparent_ = false;
};

}  // namespace forms
