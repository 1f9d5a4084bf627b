#include "ui/UpdateStrip.h"

#include <algorithm>
#include <string>
#include <vector>

#include "forms/ClassRegistry.h"

namespace ui {

namespace {

using Kind = launcher::UpdateStatus::Kind;

constexpr int kMaxLines = 3;
constexpr int kBarHeight = 9;
// Between the update's part and the realm's, and between the mark and its
// line.
constexpr int kRealmGap = 16;
constexpr int kMarkGap = 6;

// `text` in lines no wider than `width`, broken at blanks; a word wider
// than a line stands alone and is cut at the edge. At most kMaxLines lines,
// the last one ending in an ellipsis when text is left over.
std::vector<std::string> WrapLines(forms::TCanvas& canvas, const std::string& text, int width)
{
    std::vector<std::string> words;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find(' ', start);
        if (end != start) words.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string wider = line.empty() ? words[i] : line + " " + words[i];
        if (line.empty() || canvas.TextWidth(wider) <= width) {
            line = wider;
            continue;
        }
        if (static_cast<int>(lines.size()) == kMaxLines - 1) {
            // No room for the rest.
            while (!line.empty() && canvas.TextWidth(line + "\u2026") > width) line.pop_back();
            lines.push_back(line + "\u2026");
            return lines;
        }
        lines.push_back(line);
        line = words[i];
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

TUpdateStrip::TUpdateStrip(forms::TComponent* AOwner) : forms::TGraphicControl(AOwner) { SetBounds(0, 0, 320, 51); }

void TUpdateStrip::SetStatus(const launcher::UpdateStatus& status)
{
    if (status == status_) return;
    status_ = status;
    UpdateVisible();
    Invalidate();
}

void TUpdateStrip::SetRealmStatus(const launcher::RealmStatus& realm)
{
    if (realm == realm_) return;
    realm_ = realm;
    UpdateVisible();
    Invalidate();
}

// With nothing to say, it is no control at all: presses go to the artwork
// beneath, as in a window without an update.
void TUpdateStrip::UpdateVisible()
{
    SetVisible(status_.kind != Kind::Hidden || realm_.kind != launcher::RealmStatus::Kind::Hidden);
}

void TUpdateStrip::Paint()
{
    forms::TCanvas& canvas = Canvas();
    canvas.Font() = Font();
    canvas.Brush().SetStyle(forms::bsClear);
    const int width = Width() - PaintRealm();
    if (status_.kind == Kind::Hidden) return;
    if (status_.kind == Kind::Downloading)
        PaintDownload(width);
    else
        PaintLines(width);
}

int TUpdateStrip::PaintRealm()
{
    if (realm_.kind == launcher::RealmStatus::Kind::Hidden) return 0;
    forms::TCanvas& canvas = Canvas();
    const std::string line = launcher::RealmStatusLine(realm_);
    const int textWidth = canvas.TextWidth(line);
    const int textLeft = Width() - textWidth;
    const int middle = Height() / 2;
    canvas.TextOut(textLeft, middle - canvas.TextHeight(line) / 2, line);

    // The mark: a small disc, drawn by hand (the canvas has no ellipse).
    const forms::TColor mark = realm_.kind == launcher::RealmStatus::Kind::Online ? kRealmOnlineColor : kProblemColor;
    const int left = textLeft - kMarkGap - kRealmMarkSize;
    const int top = middle - kRealmMarkSize / 2;
    const double radius = kRealmMarkSize / 2.0;
    for (int y = 0; y < kRealmMarkSize; ++y)
        for (int x = 0; x < kRealmMarkSize; ++x) {
            const double dx = x + 0.5 - radius, dy = y + 0.5 - radius;
            if (dx * dx + dy * dy <= radius * radius) canvas.SetPixel(left + x, top + y, mark);
        }
    return Width() - left + kRealmGap;
}

// One message, centred on the strip's height.
void TUpdateStrip::PaintLines(int width)
{
    forms::TCanvas& canvas = Canvas();
    if (status_.kind == Kind::NotInstalled) canvas.Font().SetColor(kProblemColor);
    const std::vector<std::string> lines = WrapLines(canvas, status_.line, width);
    const int lineHeight = canvas.TextHeight("Xg") + 2;
    int y = (Height() - lineHeight * static_cast<int>(lines.size())) / 2;
    for (const std::string& line : lines) {
        canvas.TextOut(0, y, line);
        y += lineHeight;
    }
}

// The file (or that Play waits) above the bar, the numbers below it.
void TUpdateStrip::PaintDownload(int width)
{
    forms::TCanvas& canvas = Canvas();
    const int lineHeight = canvas.TextHeight("Xg");
    const int gap = (Height() - 2 * lineHeight - kBarHeight) / 4;
    const int barTop = gap + lineHeight + gap;

    canvas.TextOut(0, gap, status_.line);
    std::string percent;
    if (status_.total > 0)
        percent = std::to_string(static_cast<int>(status_.done * 100 / status_.total)) + " %";
    canvas.TextOut(width - canvas.TextWidth(percent), gap, percent);

    // The track, its gold frame, and the part done.
    const forms::TRect bar = forms::Bounds(0, barTop, width, kBarHeight);
    canvas.Brush().SetStyle(forms::bsSolid);
    canvas.Brush().SetColor(kBarTrackColor);
    canvas.Pen().SetColor(kBarColor);
    canvas.Rectangle(bar.left, bar.top, bar.right, bar.bottom);
    if (status_.total > 0) {
        const std::uint64_t inner = static_cast<std::uint64_t>(bar.Width() - 4);
        const int filled = static_cast<int>(inner * std::min(status_.done, status_.total) / status_.total);
        canvas.Brush().SetColor(kBarColor);
        if (filled > 0) canvas.FillRect(forms::Bounds(bar.left + 2, bar.top + 2, filled, kBarHeight - 4));
    }
    canvas.Brush().SetStyle(forms::bsClear);
    canvas.TextOut(0, barTop + kBarHeight + gap, launcher::DownloadLine(status_));
}

void RegisterUpdateStrip()
{
    forms::TClassBuilder<TUpdateStrip>("TUpdateStrip", "TGraphicControl").Creatable().Register();
}

}  // namespace ui
