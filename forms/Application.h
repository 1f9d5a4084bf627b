// The application object: title, main window, message loop, termination
// request, minimising, message boxes and the standard error box.
#pragma once

#include <exception>
#include <new>
#include <string>

#include "Classes.h"
#include "SysUtils.h"

namespace forms {

class TForm;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // GUI start-up for this thread (the toolkit, the component object model).
    void Initialize();

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);

    TForm* MainForm() const { return mainForm_; }

    // Creates a form: `reference` points at the new object before its
    // construction starts; the construction reads the stored form and gives
    // each component its Loaded notification; then the creation handler runs.
    // The first form created becomes the main form.
    template <class T>
    void CreateForm(T*& reference)
    {
        void* storage = ::operator new(sizeof(T));
        reference = static_cast<T*>(storage);
        T* form = nullptr;
        try {
            form = new (storage) T(this);
        } catch (...) {
            reference = nullptr;
            ::operator delete(storage);
            throw;
        }
        FormCreated(form);
    }

    // Shows the main form (or, when the program was started minimised,
    // minimises the application and shows the form once the user restores
    // it) and takes messages until a termination request.
    // A copy that was asked to terminate before the loop starts (a second
    // copy, a failed start-up check) ends without showing it: a window that
    // flashes up only to vanish tells the user nothing.
    void Run();
    // A request only: the loop of Run ends when it takes it.
    void Terminate();
    bool Terminated() const { return terminated_; }

    void Minimize();
    // Brings the main window forward once it has been shown (another copy
    // asked for it).
    void BringToFront();

    int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
    // The standard error box: the message, a full stop unless it ends in one
    // already (or a character below it), the title as caption, OK and the
    // error icon.
    void ShowException(const std::exception& error);
    static std::string ErrorBoxText(const std::string& message);

private:
    void FormCreated(TForm* form);
    // An error of the form's showing is reported; the loop runs on.
    void ShowMainForm();

    std::string title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

// The one application object of the program.
extern TApplication* Application;

}  // namespace forms
