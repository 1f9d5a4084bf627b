#include "ui/MainForm.h"

#include <string_view>

#include "components/image_button/ImageButton.h"
#include "components/one_instance/OneInstance.h"
#include "components/version_info/VersionInfo.h"
#include "forms/Application.h"
#include "forms/ClassRegistry.h"
#include "forms/FormReader.h"
#include "forms/Image.h"
#include "forms/Label.h"
#include "launcher/Actions.h"
#include "launcher/LauncherState.h"
#include "ui/ProgramIcon.h"
#include "ui/Resources.h"
#include "ui/WindowOutline.h"

namespace ui {

TfrmMain* frmMain = nullptr;

namespace {

constexpr char kEscape = 27;

std::string_view Description()
{
    auto bytes = FindResource("MainForm.dfm");
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

void RegisterLauncherClasses()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    components::RegisterImageButton();
    RegisterUpdateStrip();
    forms::TClassBuilder<TVersionInfo>("TVersionInfo", "TComponent").Creatable().Register();
    forms::TClassBuilder<TOneInstance>("TOneInstance", "TComponent")
        .Creatable()
        .Bool("Active", &TOneInstance::SetActive)
        .Register();
}

TfrmMain::TfrmMain(forms::TComponent* AOwner) : forms::TForm(AOwner)
{
    RegisterLauncherClasses();
    using forms::TNotifyEvent;
    forms::TFormBindings b;
    b.Field("imgBackground", imgBackground);
    b.Field("imgTitleBar", imgTitleBar);
    b.Field("lblTitle", lblTitle);
    b.Field("btnSystem", btnSystem);
    b.Field("btnMinimize", btnMinimize);
    b.Field("btnExit", btnExit);
    b.Field("btnOptions", btnOptions);
    b.Field("btnSupport", btnSupport);
    b.Field("btnRealm", btnRealm);
    b.Field("btnPlay", btnPlay);
    b.Field("stripUpdate", stripUpdate);
    b.Field("OneInstance", OneInstance);
    b.Field("VersionInfo", VersionInfo);
    b.Field("WebBrowser", WebBrowser);
    b.Handler<TNotifyEvent>("FormCreate", [this](forms::TObject* s) { FormCreate(s); });
    b.Handler<TNotifyEvent>("FormShow", [this](forms::TObject* s) { FormShow(s); });
    b.Handler<forms::TKeyPressEvent>("FormKeyPress", [this](forms::TObject* s, char& k) { FormKeyPress(s, k); });
    b.Handler<forms::TMouseEvent>("imgTitleBarMouseDown",
                                  [this](forms::TObject* s, forms::TMouseButton button, forms::TShiftState shift, int x,
                                         int y) { imgTitleBarMouseDown(s, button, shift, x, y); });
    b.Handler<TNotifyEvent>("btnSystemDblClick", [this](forms::TObject* s) { btnSystemDblClick(s); });
    b.Handler<TNotifyEvent>("btnMinimizeClick", [this](forms::TObject* s) { btnMinimizeClick(s); });
    b.Handler<TNotifyEvent>("btnExitClick", [this](forms::TObject* s) { btnExitClick(s); });
    b.Handler<TNotifyEvent>("btnSupportClick", [this](forms::TObject* s) { btnSupportClick(s); });
    b.Handler<TNotifyEvent>("btnRealmClick", [this](forms::TObject* s) { btnRealmClick(s); });
    b.Handler<TNotifyEvent>("btnPlayClick", [this](forms::TObject* s) { btnPlayClick(s); });
    b.Handler<TNotifyEvent>("btnOptionsClick", [this](forms::TObject* s) { btnOptionsClick(s); });
    b.Handler<forms::TWebBrowserBeforeNavigate2>(
        "WebBrowserBeforeNavigate2",
        [this](forms::TObject* s, forms::TObject* d, const forms::OleVariant& url, const forms::OleVariant& flags,
               const forms::OleVariant& frame, const forms::OleVariant& post, const forms::OleVariant& headers,
               bool& cancel) { WebBrowserBeforeNavigate2(s, d, url, flags, frame, post, headers, cancel); });
    forms::ReadForm(*this, Description(), b, FindResource);
    // The system's control has no such event to store; the panel needs it to
    // tell a user's gesture from a page acting on its own.
    WebBrowser->OnUserInput = [this](forms::TObject*) { news_.UserInput(); };
    WebBrowser->OnPageFailed = [this](forms::TObject*) { NewsPageFailed(); };

    Handle().SetIcon(DecodeIconImages(FindResource("MAINICON.ico")));
}

// --- Start-up ----------------------------------------------------------------

void TfrmMain::FormCreate(forms::TObject*) { launcher::RunStartupSequence(*this); }

void TfrmMain::ShapeOutline() { Handle().SetShape(WindowOutline(Width(), Height())); }

std::string TfrmMain::FileVersionOf(const std::string& path)
{
    VersionInfo->SetFileName(path);
    return VersionInfo->GetStringByIndex(3);
}

void TfrmMain::ShowTitle(const std::string& title)
{
    forms::Application->SetTitle(title);
    SetCaption(title);
    lblTitle->SetCaption(title);
}

void TfrmMain::ShowMessage(const std::string& text, const std::string& caption, unsigned flags)
{
    forms::Application->MessageBox(text, caption, flags);
}

void TfrmMain::RequestQuit() { forms::Application->Terminate(); }

// --- The frame ---------------------------------------------------------------

void TfrmMain::FormKeyPress(forms::TObject*, char& Key)
{
    if (Key != kEscape) return;
    Key = 0;
    Close();
}

void TfrmMain::imgTitleBarMouseDown(forms::TObject*, forms::TMouseButton, forms::TShiftState, int, int)
{
    // Whatever the button, the window system moves the window until the
    // button is let go.
    frmMain->ReleaseCapture();
    frmMain->Handle().BeginSystemMove();
}

void TfrmMain::btnSystemDblClick(forms::TObject*) { Close(); }
void TfrmMain::btnExitClick(forms::TObject*) { Close(); }
void TfrmMain::btnMinimizeClick(forms::TObject*) { forms::Application->Minimize(); }

// --- Game and links ----------------------------------------------------------

void TfrmMain::btnPlayClick(forms::TObject*)
{
    // While the update puts files in place the press is kept; the update
    // hands it back when it ends (StartKeptPlay).
    if (!update_.PlayPressed()) return;
    PlayNow();
}

void TfrmMain::PlayNow()
{
    play_.Play(launcher::State.GameExePath, launcher::State.GameLaunch, launcher::State.SettingsFileName);
}

// Play shows its pressed look while the game starts.
void TfrmMain::ShowPlayHeld(bool held) { btnPlay->SetChecked(held); }

void TfrmMain::ShowPlayError(const std::string& text)
{
    forms::Application->MessageBox(text, forms::Application->Title(), platform::mbOk | platform::mbIconError);
}

void TfrmMain::btnOptionsClick(forms::TObject*)
{
    launcher::ShellOpen(launcher::State.OptionsURL, "", "", launcher::kShowHidden);
}

void TfrmMain::btnRealmClick(forms::TObject*)
{
    launcher::ShellOpen(launcher::State.RealmURL, "", "", launcher::kShowHidden);
}

void TfrmMain::btnSupportClick(forms::TObject*)
{
    launcher::ShellOpen(launcher::State.SupportURL, "", "", launcher::kShowHidden);
}

// --- The news panel ----------------------------------------------------------

void TfrmMain::FormShow(forms::TObject*)
{
    // A launcher that updated itself opens where the old one stood, so
    // that its window takes the old one's place.
    const auto& swap = launcher::SystemProgramSwap;
    if (const auto handover = swap.startedByHandover ? swap.startedByHandover() : std::nullopt) {
        SetPosition(forms::poDesigned);
        SetBounds(handover->windowLeft, handover->windowTop, Width(), Height());
    }
    news_.OnShow(*WebBrowser, launcher::State.LauncherURL);
    // Nothing beside the window, not even a thread, competes with it for
    // its first frame.
    Handle().WhenFirstPainted([this] {
        // The old copy of a hand-over waits for this; a kept old program
        // of an interrupted one goes.
        launcher::ProgramSwap::WindowIsUp(launcher::SystemProgramSwap);
        StartUpdate();
        StartRealmStatus();
    });
}

// A player who starts the launcher before the network is up gets the news
// once it is: the page is asked for again while the note shows.
void TfrmMain::NewsPageFailed()
{
    if (newsRetry_) return;
    newsRetry_ = platform::CurrentWindowSystem().StartTimer(kNewsRetryMilliseconds, [this] {
        if (WebBrowser->PageFailed()) news_.OnShow(*WebBrowser, launcher::State.LauncherURL);
    });
}

void TfrmMain::WebBrowserBeforeNavigate2(forms::TObject*, forms::TObject*, const forms::OleVariant& URL,
                                         const forms::OleVariant&, const forms::OleVariant&, const forms::OleVariant&,
                                         const forms::OleVariant&, bool& Cancel)
{
    news_.BeforeNavigate(forms::VarToStr(URL), WebBrowser->NavigationUserGesture(), Cancel);
}

// --- The update of the game's patches ------------------------------------

void TfrmMain::StartUpdate()
{
    if (launcher::State.PatchManifestURLs.empty() || launcher::State.PatchPublicKey.empty()) return;
    if (!launcher::MakeUpdateRunner) return;
    update_.Start(launcher::MakeUpdateRunner());
}

void TfrmMain::ShowUpdate(const launcher::UpdateStatus& status) { stripUpdate->SetStatus(status); }

void TfrmMain::StartKeptPlay() { PlayNow(); }

void TfrmMain::WindowPlace(int& left, int& top)
{
    left = Left();
    top = Top();
}

// The new launcher's window stands at this one's place: this copy ends.
void TfrmMain::LeaveForNewLauncher() { forms::Application->Terminate(); }

// --- The realm's status ------------------------------------------------------

void TfrmMain::StartRealmStatus()
{
    if (!launcher::State.RealmStatus) return;
    const auto address = launcher::RealmAddressOf(launcher::State.RealmListURL);
    if (!address) return;
    realm_.Start(*address, launcher::SystemRealmConnector);
}

void TfrmMain::ShowRealmStatus(const launcher::RealmStatus& status) { stripUpdate->SetRealmStatus(status); }

}  // namespace ui
