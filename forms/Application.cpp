#include "Application.h"

#include "Form.h"
#include "platform/WindowSystem.h"

namespace forms {

TApplication* Application = nullptr;

TApplication::TApplication() : TComponent(nullptr)
{
    if (!Application) Application = this;
}

TApplication::~TApplication()
{
    // The forms go while the application object is still reachable.
    DestroyComponents();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() { platform::CurrentWindowSystem().Initialize(); }

void TApplication::SetTitle(const std::string& title)
{
    title_ = title;
    platform::CurrentWindowSystem().SetApplicationTitle(title);
}

void TApplication::FormCreated(TForm* form)
{
    // With the old order the creation handler ran inside the construction.
    if (!form->OldCreateOrder()) form->DoCreate();
    if (!mainForm_) mainForm_ = form;
}

void TApplication::Run()
{
    auto& ws = platform::CurrentWindowSystem();
    // A copy that was asked to terminate before the loop starts (a second
    // copy, a failed start-up check) ends without showing its window.
    if (mainForm_ && !terminated_) {
        // Asked to start minimised, the application goes to the task bar
        // and the window, with what its show handler starts (the news page's
        // request), waits until the user restores it.
        if (ws.StartsMinimized()) {
            ws.MinimizeApplication();
            ws.WhenApplicationRestored([this] { ShowMainForm(); });
        } else {
            ShowMainForm();
        }
    }
    ws.RunMessageLoop([this] {
        if (mainForm_) mainForm_->Idle();
    });
}

void TApplication::ShowMainForm()
{
    if (!mainForm_) return;
    try {
        mainForm_->Show();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TApplication::Terminate()
{
    terminated_ = true;
    platform::CurrentWindowSystem().PostQuit();
}

void TApplication::Minimize() { platform::CurrentWindowSystem().MinimizeApplication(); }

void TApplication::BringToFront() { platform::CurrentWindowSystem().BringApplicationToFront(); }

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    return platform::CurrentWindowSystem().ShowMessageBox(text, caption, flags);
}

std::string TApplication::ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

void TApplication::ShowException(const std::exception& error)
{
    MessageBox(ErrorBoxText(error.what()), title_, platform::mbOk | platform::mbIconError);
}

}  // namespace forms
