// A top-level window of the form library. (Minimal: controls, painting and
// input come with the rest of the library.)
#pragma once

#include <string>

#include "Classes.h"

namespace forms {

class TForm : public TComponent {
public:
    explicit TForm(TComponent* AOwner);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;

    // Runs the creation handler; an exception that escapes it is reported in
    // the standard error box and the creation goes on.
    void DoCreate();
    // First show: the show handler, placement, visible.
    virtual void Show();
    // Asks the window to close; the main window's close ends the program.
    virtual void Close();
    // Runs whenever the message queue has run empty.
    virtual void Idle() {}

private:
    std::string caption_;
};

}  // namespace forms
