#include "launcher/ProgramSwap.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "launcher/patches/LauncherUpdate.h"
#include "launcher/patches/PatchFolderNames.h"
#include "platform/common/BrandValues.h"

namespace launcher {

ProgramSwapSystem SystemProgramSwap;

namespace {

double SwapClockSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ProgramSwap::ProgramSwap(platform::WindowSystem& windowSystem, const ProgramSwapSystem& system, Clock clock)
    : windowSystem_(windowSystem), system_(system), clock_(clock ? std::move(clock) : Clock(&SwapClockSeconds))
{
}

ProgramSwap::~ProgramSwap()
{
    // The window closed while the new copy was starting: it has not proved
    // itself, so the old program goes back, as after a failure (but the
    // version is not marked: nothing says it fails).
    if (!watch_) return;
    watch_.reset();
    started_->Stop();
    program_->PutBack();
}

void ProgramSwap::Begin(const std::string& staged, const std::string& version, int windowLeft, int windowTop, Done done)
{
    done_ = std::move(done);
    version_ = version;
    folder_ = system_.openGameFolder();
    program_ = system_.openProgram();
    system_.Reached("verified");
    if (const platform::DiskStatus put = program_->PutInPlace(system_.fullPath(staged)); !put.Ok()) {
        // Not the new version's fault: the next start tries it again.
        folder_->Remove(staged);
        Finish(Outcome::Failed,
               "The launcher could not be updated to " + version + " (" + put.detail + "); this version runs.");
        return;
    }
    system_.Reached("in-place");
    // A marker left by an earlier swap would pass for this one's.
    const std::string marker(patches::kHandoverMarker);
    folder_->Remove(marker);
    markerPath_ = system_.fullPath(marker);
    std::string error;
    started_ = system_.startHandedOver(program_->Path(), {markerPath_, windowLeft, windowTop}, error);
    if (!started_) {
        Fail("it could not be started: " + error);
        return;
    }
    system_.Reached("started");
    startTime_ = clock_();
    watch_ = windowSystem_.StartTimer(kWatchMilliseconds, [this] { Watch(); });
}

void ProgramSwap::Watch()
{
    // The marker first: a new copy that ends right after its window came
    // up (the player closed it) has still proved that it starts.
    if (folder_->Stat(std::string(patches::kHandoverMarker))) {
        system_.Reached("marker-seen");
        watch_.reset();
        folder_->Remove(std::string(patches::kHandoverMarker));
        // Windows keeps a running program's file: the next start removes
        // the kept copy there.
        program_->RemoveOldCopy();
        Finish(Outcome::HandedOver, {});
        return;
    }
    if (const auto end = started_->Poll()) {
        Fail(end->bySignal ? "it was stopped at start" + (end->meaning.empty() ? "" : " (" + end->meaning + ")")
                           : "it ended at start with code " + std::to_string(end->code));
        return;
    }
    if (clock_() - startTime_ >= kTimeLimitSeconds) {
        started_->Stop();
        Fail("its window did not come up within 30 seconds");
    }
}

void ProgramSwap::Fail(const std::string& why)
{
    watch_.reset();
    std::fprintf(stderr, "Launcher: the update to %s failed: %s\n", version_.c_str(), why.c_str());
    if (const platform::DiskStatus back = program_->PutBack(); !back.Ok()) {
        Finish(Outcome::Failed, "The launcher's update to " + version_ +
                                    " failed, and the old program could not be "
                                    "put back (" +
                                    back.detail + "); this copy still runs.");
        return;
    }
    patches::RecordFailedLauncherVersion(*folder_, version_);
    folder_->Remove(std::string(patches::kHandoverMarker));
    Finish(Outcome::Failed, "The launcher's update to " + version_ + " failed; version " + brand::kVersion + " runs.");
}

void ProgramSwap::Finish(Outcome outcome, const std::string& line)
{
    if (!done_) return;
    // The callback may destroy this swap.
    auto done = std::exchange(done_, nullptr);
    done(outcome, line);
}

void ProgramSwap::WindowIsUp(const ProgramSwapSystem& system)
{
    if (!system.Available()) return;
    if (const auto handover = system.startedByHandover ? system.startedByHandover() : std::nullopt) {
        system.Reached("window-up");
        if (system.createMarker) system.createMarker(handover->markerPath);
        system.Reached("marker-created");
        return;
    }
    auto program = system.openProgram();
    if (program->HasOldCopy()) program->RemoveOldCopy();
    // The marker of a swap whose old copy was killed before it saw it.
    system.openGameFolder()->Remove(std::string(patches::kHandoverMarker));
}

}  // namespace launcher
