// The update's strip: the dark well of the artwork left of Play, where the
// launcher says what the update does. Drawn in the window's own font over
// the artwork (no system widget): a line of text, wrapped over up to three
// lines, or while downloading the file's name, a progress bar in the trim's
// gold, and bytes, speed and time left. Hidden (as the window description
// places it), it is not there at all, and the window looks and answers as
// it does without an update.
//
// Its right end says whether the realm answers (launcher/RealmStatus.h): a
// small mark and a line, beside the update or alone, whether or not the
// program updates at all.
#pragma once

#include "forms/GraphicControl.h"
#include "launcher/PatchUpdate.h"
#include "launcher/RealmStatus.h"

namespace ui {

class TUpdateStrip : public forms::TGraphicControl {
public:
    explicit TUpdateStrip(forms::TComponent* AOwner);

    const launcher::UpdateStatus& Status() const { return status_; }
    // Repaints only when what it shows changes.
    void SetStatus(const launcher::UpdateStatus& status);
    const launcher::RealmStatus& Realm() const { return realm_; }
    void SetRealmStatus(const launcher::RealmStatus& realm);

    // The bar's colours: the artwork's gold trim over a darker well.
    static constexpr forms::TColor kBarColor = 0x50A5D4;      // #D4A550
    static constexpr forms::TColor kBarTrackColor = 0x2A1610;  // #10162A
    // A line that says nothing was installed.
    static constexpr forms::TColor kProblemColor = 0x6A8AE0;   // #E08A6A
    // The realm's mark: green while it answers, the problem colour when not.
    static constexpr forms::TColor kRealmOnlineColor = 0x6ACF7A;  // #7ACF6A
    static constexpr int kRealmMarkSize = 8;

protected:
    void Paint() override;

private:
    void PaintLines(int width);
    void PaintDownload(int width);
    // Draws the realm's mark and line at the right end; the width it took
    // (with the gap before the update's part), 0 when hidden.
    int PaintRealm();
    void UpdateVisible();

    launcher::UpdateStatus status_;
    launcher::RealmStatus realm_;
};

// Makes TUpdateStrip known to stored descriptions.
void RegisterUpdateStrip();

}  // namespace ui
