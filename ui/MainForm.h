// The launcher's one window: a borderless, fully skinned 806 × 633 form read
// from its stored description (MainForm.dfm), with the handlers its controls
// are bound to.
#pragma once

#include <memory>
#include <string>

#include "forms/Control.h"
#include "forms/Form.h"
#include "forms/WebBrowser.h"
#include "launcher/Actions.h"
#include "launcher/PatchUpdate.h"
#include "launcher/RealmStatus.h"
#include "launcher/StartupSequence.h"
#include "ui/NewsPanel.h"
#include "ui/UpdateStrip.h"

namespace forms {
class TImage;
class TLabel;
}  // namespace forms
namespace components {
class TImageButton;
class TOneInstance;
class TVersionInfo;
}  // namespace components

namespace ui {

using components::TImageButton;
using components::TOneInstance;
using components::TVersionInfo;

class TfrmMain : public forms::TForm,
                 private launcher::StartupWindow,
                 private launcher::PlayWindow,
                 private launcher::UpdateWindow,
                 private launcher::RealmWindow {
public:
    explicit TfrmMain(forms::TComponent* AOwner);

    // The controls and components of the stored description.
    forms::TImage* imgBackground = nullptr;
    forms::TImage* imgTitleBar = nullptr;
    forms::TLabel* lblTitle = nullptr;
    TImageButton* btnSystem = nullptr;
    TImageButton* btnMinimize = nullptr;
    TImageButton* btnExit = nullptr;
    TImageButton* btnOptions = nullptr;
    TImageButton* btnSupport = nullptr;
    TImageButton* btnRealm = nullptr;
    TImageButton* btnPlay = nullptr;
    TUpdateStrip* stripUpdate = nullptr;
    TOneInstance* OneInstance = nullptr;
    TVersionInfo* VersionInfo = nullptr;
    forms::TWebBrowser* WebBrowser = nullptr;

    // Handlers, bound by name from the description.
    void FormCreate(forms::TObject* Sender);
    void FormShow(forms::TObject* Sender);
    void FormKeyPress(forms::TObject* Sender, char& Key);
    void imgTitleBarMouseDown(forms::TObject* Sender, forms::TMouseButton Button, forms::TShiftState Shift, int X,
                              int Y);
    void btnSystemDblClick(forms::TObject* Sender);
    void btnMinimizeClick(forms::TObject* Sender);
    void btnExitClick(forms::TObject* Sender);
    void btnSupportClick(forms::TObject* Sender);
    void btnRealmClick(forms::TObject* Sender);
    void btnPlayClick(forms::TObject* Sender);
    void WebBrowserBeforeNavigate2(forms::TObject* Sender, forms::TObject* pDisp, const forms::OleVariant& URL,
                                   const forms::OleVariant& Flags, const forms::OleVariant& TargetFrameName,
                                   const forms::OleVariant& PostData, const forms::OleVariant& Headers, bool& Cancel);
    void btnOptionsClick(forms::TObject* Sender);

    // The news panel's state (whether the next navigation is the launcher's
    // own).
    const NewsPanel& News() const { return news_; }
    // A launcher page that could not be reached is asked for again this
    // often, while the panel shows its note.
    static constexpr unsigned kNewsRetryMilliseconds = 60000;

    // The update of the game's patches beside the window.
    const launcher::PatchUpdate& Update() const { return update_; }
    // Whether the realm answers, checked beside the window.
    const launcher::RealmStatusCheck& Realm() const { return realm_; }

private:
    // What the start-up sequence asks of the window.
    void ShapeOutline() override;
    std::string FileVersionOf(const std::string& path) override;
    void ShowTitle(const std::string& title) override;
    void ShowMessage(const std::string& text, const std::string& caption, unsigned flags) override;
    // Also Play's (PlayWindow).
    void RequestQuit() override;

    // What Play asks of the window.
    void ShowPlayHeld(bool held) override;
    void ShowPlayError(const std::string& text) override;

    // What the update asks of the window.
    void ShowUpdate(const launcher::UpdateStatus& status) override;
    void StartKeptPlay() override;
    void WindowPlace(int& left, int& top) override;
    void LeaveForNewLauncher() override;

    // What the realm check asks of the window.
    void ShowRealmStatus(const launcher::RealmStatus& status) override;

    // Starts the game as Play does when nothing holds it.
    void PlayNow();
    // Start the update, where a patch list and its key are configured,
    // and the realm check, unless switched off; both once the window's
    // first frame is on the screen.
    void StartUpdate();
    void StartRealmStatus();

    void NewsPageFailed();

    NewsPanel news_;
    std::unique_ptr<platform::Timer> newsRetry_;
    launcher::GamePlay play_{*this};
    launcher::PatchUpdate update_{*this, platform::CurrentWindowSystem()};
    launcher::RealmStatusCheck realm_{*this, platform::CurrentWindowSystem()};
};

// The one main window of the program.
extern TfrmMain* frmMain;

// Makes the launcher's component classes known to stored descriptions.
void RegisterLauncherClasses();

}  // namespace ui
