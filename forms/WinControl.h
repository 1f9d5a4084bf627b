// A control that contains other controls. It keeps its children in two
// lists, windowless (graphic) controls and windowed ones, each in insertion
// order; Controls(i) counts the windowless ones first, as Broadcast and the
// painting do.
//
// A windowed control may have a native side (a browser view, say) that lives
// in its form's native window. The form creates it through CreateWnd once its
// own native window exists; HandleNeeded asks for it earlier.
#pragma once

#include <vector>

#include "Control.h"

namespace forms {

class TSurface;

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(graphicControls_.size() + winControls_.size()); }
    TControl* Controls(int index) const;

    // Hands `message` to each child in turn (windowless first, then windowed,
    // each in insertion order) until one sets Result to non-zero.
    void Broadcast(TMessage& message);

    // The topmost child under `point` (client coordinates): windowed
    // children lie over windowless ones, later ones over earlier ones. Only
    // visible children count, and enabled ones unless `allowDisabled`.
    TControl* ControlAtPos(TPoint point, bool allowDisabled, bool allowWinControls = false) const;

    // Marks `area` (client coordinates) for repainting by the host.
    virtual void InvalidateRect(const TRect& area);
    void Invalidate() override { InvalidateRect(ClientRect()); }

    // Whether the native side exists; HandleNeeded creates it (and its form's
    // native window) now.
    bool HandleAllocated() const { return handleAllocated_; }
    virtual void HandleNeeded();

    TKeyPressEvent OnKeyPress;

    // Where the control's area lies on its form's surface: the surface (null
    // without a form), the client origin on it and the visible part.
    virtual TSurface* PaintSurface(TPoint& origin, TRect& clip);

protected:
    friend class TControl;
    friend class TForm;

    // Raises OnKeyPress; setting Key to 0 swallows the key.
    virtual void KeyPress(char& key);

    // Creates / frees the native side. The base has none. A derived class
    // that creates one in CreateWnd frees it in its own destructor too.
    virtual void CreateWnd() {}
    virtual void DestroyWnd() {}

    // Paints the control's own area of the surface, then its children; the
    // base fills with its colour.
    virtual void PaintWindow(TSurface& surface, TPoint origin, const TRect& area);
    void PaintControls(TSurface& surface, TPoint origin, const TRect& area);

    // Lays out the children with an alignment (alClient fills the client
    // area; the other alignments are not laid out).
    void Realign();

    void BoundsChanged() override;
    void FontChanged() override;
    void ColorChanged() override;

private:
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    // Creates the native side of this control and of its windowed children
    // once the form's window exists.
    void CreateHandleTree();
    void DestroyHandleTree();

    std::vector<TControl*> graphicControls_;
    std::vector<TWinControl*> winControls_;
    bool handleAllocated_ = false;
};

}  // namespace forms
