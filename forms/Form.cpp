#include "Form.h"

#include "Application.h"

namespace forms {

TForm::TForm(TComponent* AOwner) : TComponent(AOwner) {}

void TForm::DoCreate()
{
    if (!OnCreate) return;
    try {
        OnCreate(this);
    } catch (const std::exception& e) {
        if (Application) Application->ShowException(e);
    }
}

void TForm::Show()
{
    if (OnShow) OnShow(this);
}

void TForm::Close()
{
    if (Application && Application->MainForm() == this) Application->Terminate();
}

}  // namespace forms
