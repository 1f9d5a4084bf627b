/*
 * Runs the patch session behind the window. Start keeps the runner, and Run calls it on a worker
 * thread. The worker throttles progress reports and posts them, and the final result, to the GUI
 * thread, where Progress and Finished update the status and tell the window. A shared Link is how
 * posted work finds its PatchUpdate: the destructor and each new Run clear its owner and open, so
 * late posts reach nothing. A LauncherReady result goes to SwapLauncher and a ProgramSwap. If the
 * swap fails, Run runs the session again with the launcher no longer offered. PlayPressed keeps a
 * press while PlayMustWait holds, and Finished starts the kept play.
 */
#include "launcher/PatchUpdate.h"

#include <chrono>
#include <cstdio>
#include <utility>

namespace launcher {

// Stays empty until something assigns it.
std::function<UpdateRunner()> MakeUpdateRunner;

namespace {

using patches::PatchProgress;
using patches::SessionOutcome;
using patches::SessionResult;
using Stage = PatchProgress::Stage;

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// On the worker: which progress reports go to the GUI thread. A download
// reports every few kilobytes; the window needs a few a second, and every
// change of stage or file.
class ProgressThrottle {
public:
    bool Due(const PatchProgress& p)
    {
        const double now = SteadySeconds();
        // The first report is always due, and so is any change of stage, file or required flag, or
        // a completed download where done equals total.
        const bool changed = !sent_ || p.stage != last_.stage || p.file != last_.file || p.required != last_.required ||
                             p.done == p.total;
        // Unchanged reports go at most once per kProgressInterval seconds of the steady clock.
        if (!changed && now - lastTime_ < PatchUpdate::kProgressInterval) return false;
        sent_ = true;
        last_ = p;
        lastTime_ = now;
        return true;
    }

private:
    bool sent_ = false;
    PatchProgress last_;
    double lastTime_ = 0;
};

constexpr const char* kCheckingLine = "Checking for updates\u2026";
constexpr const char* kInstallingLine = "Installing the update\u2026";
constexpr const char* kUpToDateLine = "Up to date";
// After a launcher update that was not taken: the game's files were.
constexpr const char* kFilesUpdatedLine = "The game's files are updated.";
constexpr const char* kPlayWaitsLine = "Play starts when the update is in place";

}  // namespace

PatchUpdate::PatchUpdate(UpdateWindow& window, platform::WindowSystem& windowSystem, Clock clock,
                         const ProgramSwapSystem& swapSystem)
    : window_(window),
      windowSystem_(windowSystem),
      clock_(clock ? std::move(clock) : Clock(&SteadySeconds)),
      swapSystem_(swapSystem)
{
}

PatchUpdate::~PatchUpdate()
{
    // Detaching the link stops worker posts that are still queued from calling into a destroyed
    // object.
    if (!link_) return;
    link_->owner = nullptr;
    link_->open = false;
}

void PatchUpdate::Start(UpdateRunner runner)
{
    // link_ stays set after a session ends, so Start runs only the first time it is called with a
    // runner.
    if (link_ || !runner) return;
    runner_ = std::move(runner);
    Run();
}

void PatchUpdate::Run()
{
    // Detaches the previous worker, whose reports and result are then dropped.
    if (link_) {
        link_->owner = nullptr;
        link_->open = false;
    }
    link_ = std::make_shared<Link>();
    link_->owner = this;
    running_ = true;
    progress_ = {};
    progress_.stage = Stage::Checking;
    Show();
    // -1 marks that no download report has come yet in this run.
    downloadStartTime_ = -1;
    // The worker takes copies of the link and runner. mayTakeLauncher is false once a launcher
    // swap has been tried, so a rerun passes over the launcher update.
    windowSystem_.StartWorker([link = link_, runner = runner_, mayTakeLauncher = !launcherTried_,
                               &windowSystem = windowSystem_] {
        ProgressThrottle throttle;
        const SessionResult result = runner(
            [&](const PatchProgress& progress) {
                // open is checked on the worker to avoid posting, and owner is checked again on
                // the GUI thread, where it may have been cleared meanwhile.
                if (!link->open || !throttle.Due(progress)) return;
                windowSystem.RunOnGuiThread([link, progress] {
                    if (link->owner) link->owner->Progress(progress);
                });
            },
            mayTakeLauncher);
        if (!link->open) return;
        windowSystem.RunOnGuiThread([link, result] {
            if (link->owner) link->owner->Finished(result);
        });
    });
}

void PatchUpdate::Progress(const PatchProgress& progress)
{
    // Reports that come after Finished or a handover are ignored.
    if (!running_) return;
    // The first download report starts the speed clock, and bytes already present then are not
    // counted as speed.
    if (progress.stage == Stage::Downloading && downloadStartTime_ < 0) {
        downloadStartTime_ = clock_();
        downloadStartBytes_ = progress.done;
    }
    progress_ = progress;
    Show();
}

void PatchUpdate::Finished(const SessionResult& result)
{
    if (result.outcome == SessionOutcome::LauncherReady) {
        SwapLauncher(result);
        return;
    }
    running_ = false;
    // The launcher note is kept across reruns, so a later session still reports it.
    if (!result.launcherProblem.empty()) launcherNote_ = result.launcherProblem;
    UpdateStatus status;
    switch (result.outcome) {
    case SessionOutcome::UpToDate:
        // With a note, up-to-date game files still show as NotInstalled, with the note as the
        // line.
        status.kind = launcherNote_.empty() ? UpdateStatus::Kind::UpToDate : UpdateStatus::Kind::NotInstalled;
        status.line = launcherNote_.empty() ? kUpToDateLine : launcherNote_;
        break;
    case SessionOutcome::Installed:
        status.kind = launcherNote_.empty() ? UpdateStatus::Kind::Installed : UpdateStatus::Kind::NotInstalled;
        // For example, "<note> The game's files are updated."
        status.line = launcherNote_.empty() ? result.message : launcherNote_ + " " + kFilesUpdatedLine;
        break;
    default:
        status.kind = UpdateStatus::Kind::NotInstalled;
        status.line = result.message;
        break;
    }
    status_ = status;
    window_.ShowUpdate(status_);
    // A kept press goes now, also when nothing was installed: the installed
    // game plays, and the strip says why.
    if (std::exchange(playKept_, false)) window_.StartKeptPlay();
}

void PatchUpdate::SwapLauncher(const SessionResult& result)
{
    // Play waits while the program is swapped: the game started now would
    // outlive the copy that watches it.
    swapping_ = true;
    // Marks the launcher update as tried, so the Run after a failed swap does not offer it again.
    launcherTried_ = true;
    progress_ = {};
    progress_.stage = Stage::Installing;
    UpdateStatus status;
    status.kind = UpdateStatus::Kind::Installing;
    status.line = result.message;
    // A press kept before the swap still shows as waiting.
    status.playWaits = playKept_;
    status_ = status;
    window_.ShowUpdate(status_);
    int left = 0, top = 0;
    window_.WindowPlace(left, top);
    // The swap is owned here and its callback captures this, so SwapDone comes back to this
    // object.
    swap_ = std::make_unique<ProgramSwap>(windowSystem_, swapSystem_, clock_);
    swap_->Begin(result.launcherStaged, result.launcherVersion, left, top,
                 [this](ProgramSwap::Outcome outcome, const std::string& line) { SwapDone(outcome, line); });
}

void PatchUpdate::SwapDone(ProgramSwap::Outcome outcome, const std::string& line)
{
    swapping_ = false;
    // After a handover, the window leaves for the new copy, and the kept press is dropped instead
    // of started.
    if (outcome == ProgramSwap::Outcome::HandedOver) {
        running_ = false;
        playKept_ = false;
        window_.LeaveForNewLauncher();
        return;
    }
    // The old version runs on: the game's files are updated as they would
    // have been, by a session that passes over the failed version.
    launcherNote_ = line;
    UpdateStatus status;
    status.kind = UpdateStatus::Kind::NotInstalled;
    status.line = line;
    status_ = status;
    window_.ShowUpdate(status_);
    // Runs the session again, now with mayTakeLauncher false.
    Run();
}

bool PatchUpdate::PlayMustWait() const
{
    // While swapping, Play waits whatever the stage.
    if (swapping_) return true;
    if (!running_) return false;
    switch (progress_.stage) {
    case Stage::Finishing:
    case Stage::Installing: return true;
    // Only a required download holds Play; other downloads and checking let the game start.
    case Stage::Downloading: return progress_.required;
    case Stage::Checking: return false;
    }
    return false;
}

bool PatchUpdate::PlayPressed()
{
    if (!PlayMustWait()) return true;
    // A second press during the wait is refused without showing anything again.
    if (playKept_) return false;
    playKept_ = true;
    Show();
    return false;
}

void PatchUpdate::Show()
{
    UpdateStatus status;
    status.playWaits = playKept_;
    switch (progress_.stage) {
    case Stage::Checking:
        status.kind = UpdateStatus::Kind::Checking;
        status.line = kCheckingLine;
        // A check after a failed launcher update keeps saying why: it only
        // confirms the game's files, mostly in a moment.
        if (!launcherNote_.empty()) {
            status.kind = UpdateStatus::Kind::NotInstalled;
            status.line = launcherNote_;
        }
        break;
    case Stage::Finishing:
    case Stage::Installing:
        status.kind = UpdateStatus::Kind::Installing;
        status.line = playKept_ ? kPlayWaitsLine : kInstallingLine;
        break;
    case Stage::Downloading: {
        status.kind = UpdateStatus::Kind::Downloading;
        status.file = progress_.file;
        status.done = progress_.done;
        status.total = progress_.total;
        status.line = playKept_ ? kPlayWaitsLine : "Downloading " + progress_.file;
        // The speed over the downloads seen so far (what a resumed download
        // had staged before is not counted), once a second has passed.
        const double elapsed = clock_() - downloadStartTime_;
        // elapsed is only used when a download time was set and at least one second has passed.
        if (downloadStartTime_ >= 0 && elapsed >= 1.0 && progress_.done > downloadStartBytes_) {
            status.bytesPerSecond = static_cast<double>(progress_.done - downloadStartBytes_) / elapsed;
            const std::uint64_t left = progress_.total > progress_.done ? progress_.total - progress_.done : 0;
            // Rounded to the nearest second. For example, 50 MB left at 10 MB/s gives 5.
            status.secondsLeft = static_cast<long long>(static_cast<double>(left) / status.bytesPerSecond + 0.5);
        }
        break;
    }
    }
    // The window is called only when the status differs from the last one shown.
    if (status == status_) return;
    status_ = status;
    window_.ShowUpdate(status_);
}

std::string MegabytesText(std::uint64_t bytes)
{
    char text[32];
    // Uses decimal megabytes. For example, 1500000 bytes gives "1.5 MB".
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

std::string DownloadLine(const UpdateStatus& status)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.1f of %.1f MB", static_cast<double>(status.done) / 1e6,
                  static_cast<double>(status.total) / 1e6);
    std::string line = text;
    // The speed is shown only when it is above zero, and the time left only when secondsLeft is
    // not negative.
    if (status.bytesPerSecond > 0) {
        std::snprintf(text, sizeof text, ", %.1f MB/s", status.bytesPerSecond / 1e6);
        line += text;
    }
    if (status.secondsLeft >= 0) {
        const long long s = status.secondsLeft;
        // For example, 3725 s gives ", 1:02:05 left" and 125 s gives ", 2:05 left".
        if (s >= 3600)
            std::snprintf(text, sizeof text, ", %lld:%02lld:%02lld left", s / 3600, s / 60 % 60, s % 60);
        else
            std::snprintf(text, sizeof text, ", %lld:%02lld left", s / 60, s % 60);
        line += text;
    }
    return line;
}

}  // namespace launcher
