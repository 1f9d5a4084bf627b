// The launcher's own program replaced by the newer one the patch list
// offers, without ever leaving the player without a launcher that starts.
//
// The patch session downloads and verifies the new program (PatchSession.h);
// then, on the GUI thread, this puts it under the program's name while
// keeping the old one aside, starts it with a hand-over, and watches it. The
// new copy creates a marker file once its window is up: the old copy then
// lets go of its kept program and ends, and the new window stands where the
// old one stood. When the marker does not come within 30 seconds, or the new
// copy ends first, the new copy is stopped, the old program put back, and
// its version remembered as one that fails here; the old copy runs on and
// says so. The old copy never ends before the new one proved itself, so a
// kill at any moment leaves a program under the launcher's name: the old
// one, or the new one that was verified.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PatchDisk.h"
#include "platform/ProgramUpdate.h"
#include "platform/WindowSystem.h"

namespace launcher {

// The system's side (platform/ProgramUpdate.h) and the game folder, as the
// program's entry gives them; the unit tests bring fakes. Empty where the
// system has none: the launcher then never updates itself.
struct ProgramSwapSystem {
    // The patch list's name for this build (platform::ProgramBuildName).
    std::function<const char*()> buildName;
    std::function<std::unique_ptr<platform::ProgramFile>()> openProgram;
    std::function<std::unique_ptr<platform::HandedOverProgram>(const std::string& program,
                                                               const platform::Handover& handover, std::string& error)>
        startHandedOver;
    // The hand-over this copy was started with, if any.
    std::function<std::optional<platform::Handover>()> startedByHandover;
    std::function<bool(const std::string& markerPath)> createMarker;
    // The game folder (where the marker, the staged program and the failed
    // version lie), and the full path of a path in it.
    std::function<std::shared_ptr<platform::PatchDisk>()> openGameFolder;
    std::function<std::string(const std::string& path)> fullPath;
    // Each step of the swap as it is reached; the test builds can stop a
    // copy there, for a test to kill it at that very step.
    std::function<void(std::string_view step)> reached;

    bool Available() const { return buildName && openProgram && startHandedOver && openGameFolder && fullPath; }
    void Reached(std::string_view step) const
    {
        if (reached) reached(step);
    }
};

extern ProgramSwapSystem SystemProgramSwap;

class ProgramSwap {
public:
    enum class Outcome {
        HandedOver,  // the new copy's window is up: this copy ends
        Failed,      // this copy's program is back in place and runs on
    };
    // Seconds on a steady clock; tests bring their own.
    using Clock = std::function<double()>;
    using Done = std::function<void(Outcome outcome, const std::string& line)>;

    ProgramSwap(platform::WindowSystem& windowSystem, const ProgramSwapSystem& system, Clock clock);
    ~ProgramSwap();
    ProgramSwap(const ProgramSwap&) = delete;
    ProgramSwap& operator=(const ProgramSwap&) = delete;

    // Puts the verified program `staged` (a path in the game folder) of
    // `version` in place, starts it with this window's place, and watches
    // it. `done` comes once: from the watch, or at once when the program
    // could not be put in place or started.
    void Begin(const std::string& staged, const std::string& version, int windowLeft, int windowTop, Done done);

    // In every copy, once its window's first frame is on the screen (the
    // single-copy guard is this copy's by then): a handed-over copy creates
    // its marker; any other removes a kept old program that an interrupted
    // swap left. A kept program of a swap under way is never touched: only
    // the copy that holds the guard comes here.
    static void WindowIsUp(const ProgramSwapSystem& system);

    // How long the new copy has to open its window, and how often the old
    // one looks.
    static constexpr double kTimeLimitSeconds = 30.0;
    static constexpr unsigned kWatchMilliseconds = 100;

private:
    void Watch();
    void Fail(const std::string& why);
    void Finish(Outcome outcome, const std::string& line);

    platform::WindowSystem& windowSystem_;
    const ProgramSwapSystem& system_;
    Clock clock_;
    std::string version_;
    std::string markerPath_;
    double startTime_ = 0;
    std::unique_ptr<platform::ProgramFile> program_;
    std::unique_ptr<platform::HandedOverProgram> started_;
    std::shared_ptr<platform::PatchDisk> folder_;
    std::unique_ptr<platform::Timer> watch_;
    Done done_;
};

}  // namespace launcher
