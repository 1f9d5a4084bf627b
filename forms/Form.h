// A top-level window. It paints its client area into a surface in memory
// (its colour, then its graphic controls in creation order, each clipped to
// its bounds) and shows that surface in a native window of the window system,
// created when first needed. It routes the window's mouse and key input to
// its controls and works out which control the pointer is over whenever the
// message queue runs empty.
#pragma once

#include <memory>
#include <string>

#include "Surface.h"
#include "WinControl.h"
#include "platform/WindowSystem.h"

namespace forms {

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using enum TFormBorderStyle;

enum TBorderIcon : std::uint8_t { biSystemMenu = 0x01, biMinimize = 0x02, biMaximize = 0x04, biHelp = 0x08 };
using TBorderIcons = std::uint8_t;

enum class TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
using enum TPosition;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using enum TCloseAction;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TForm : public TWinControl, public platform::WindowEvents {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    // Without a frame in the stand-in, the client area is the whole window.
    void SetClientWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
    void SetClientHeight(int value) { SetBounds(Left(), Top(), Width(), value); }
    // The size is fixed once the native window exists (EInvalidOperation).
    void SetBounds(int left, int top, int width, int height) override;

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style) { borderStyle_ = style; }
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons) { borderIcons_ = icons; }
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool value) { keyPreview_ = value; }
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    // True: the creation handler runs inside the construction, when the
    // stored form has been read; false: after the construction.
    bool OldCreateOrder() const { return oldCreateOrder_; }
    void SetOldCreateOrder(bool value) { oldCreateOrder_ = value; }
    int PixelsPerInch = 96;
    int TextHeight = 13;

    // The windowed child that takes the keys (after the form's key preview).
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control) { activeControl_ = control; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // --- The native window ---------------------------------------------------
    // Created on first need through the current window system, with the
    // form's client size, its surface and the form as the receiver of its
    // events; the caption is handed on at once.
    platform::NativeWindow& Handle();
    void HandleNeeded() override;
    const TSurface& Surface() const { return surface_; }

    // --- Life -----------------------------------------------------------------
    // Runs the creation handler; an exception that escapes it is reported in
    // the standard error box and the creation goes on.
    void DoCreate();
    // Shows the form: the show handler, the placement of the first show, the
    // painting, then the native window at its place.
    virtual void Show();
    virtual void Hide();
    // Shows or hides; while a stored description is read, showing waits
    // until the reading is done.
    void SetVisible(bool visible) override;
    void Loaded() override;
    // Asks the form to close: OnCloseQuery, OnClose, then the main form ends
    // the application and any other form hides.
    virtual void Close();
    // Runs whenever the message queue has run empty: pointer enter and leave,
    // then the repaint of what was invalidated.
    virtual void Idle();

    // --- Painting ---------------------------------------------------------------
    void InvalidateRect(const TRect& area) override;
    void Invalidate() override { InvalidateRect(ClientRect()); }
    // Paints what was invalidated and hands it to the native window.
    void Update();
    void Repaint()
    {
        Invalidate();
        Update();
    }
    // The area of the surface that waits for repainting.
    TRect PendingArea() const { return pending_; }
    // Shows `area` of the surface at once (controls that draw immediately).
    void PresentNow(const TRect& area);
    TSurface* PaintSurface(TPoint& origin, TRect& clip) override;

    // --- Input state ------------------------------------------------------------
    // The control that holds the mouse capture (a left press until its
    // release), or null.
    TControl* CaptureControl() const { return capture_; }
    // Ends the mouse capture, here and in the window system; the press that
    // took it then raises no click.
    void ReleaseCapture();
    // The control the pointer was last found over, or null.
    TControl* MouseControl() const { return mouseControl_; }
    // The topmost visible control at a client point, enabled unless
    // `allowDisabled`, looking into windowed children; the form itself where
    // no child is; null outside the client area.
    TControl* ControlAtPoint(int x, int y, bool allowDisabled);

    // --- platform::WindowEvents ---------------------------------------------------
    void HostMouseDown(platform::MouseButton button, std::uint32_t shift, int x, int y, bool doubleClick) override;
    void HostMouseMove(std::uint32_t shift, int x, int y) override;
    void HostMouseUp(platform::MouseButton button, std::uint32_t shift, int x, int y) override;
    void HostMouseLeft() override;
    void HostKeyChar(char key) override;
    void HostCloseRequested() override;

protected:
    void CreateWnd() override;
    void BoundsChanged() override;

private:
    // Notes where the pointer is; the control that takes its input there,
    // the one holding the capture first.
    TControl* PointerAt(int x, int y);
    friend class TWinControl;

    // Drops every reference to `control` and its children before it goes.
    void ControlRemoved(TControl* control);
    void PlaceOnFirstShow();
    // Runs `work`, reporting an exception in the standard error box instead
    // of passing it to the window system.
    template <class Work>
    void Guarded(Work&& work);

    std::string caption_;
    TSurface surface_;
    std::unique_ptr<platform::NativeWindow> native_;
    TRect pending_;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    bool keyPreview_ = false;
    TPosition position_ = poDesigned;
    bool oldCreateOrder_ = false;
    bool placed_ = false;
    bool showing_ = false;
    bool showAfterLoading_ = false;

    TWinControl* activeControl_ = nullptr;
    TControl* capture_ = nullptr;
    TControl* mouseControl_ = nullptr;
    TPoint pointer_;
    bool pointerInside_ = false;
};

}  // namespace forms
