// A line of text on a form: drawn in the label's font from the top-left
// corner of its box, on one line, cut at the box's edges, never wrapped. An
// ampersand underlines the character after it; two draw one ampersand.
#pragma once

#include <string>

#include "GraphicControl.h"

namespace forms {

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // Transparent: the parent shows through around the characters;
    // otherwise the box is filled with the label's colour first.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    // The box follows the text's size (the top-left corner stays).
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool value);

    void Loaded() override;

protected:
    void Paint() override;
    void FontChanged() override;

private:
    unsigned TextFlags() const;
    void AdjustBounds();

    std::string caption_;
    bool transparent_ = false;
    bool autoSize_ = true;
    bool showAccelChar_ = true;
};

}  // namespace forms
