// One update of a game folder from the server's patch list, from start to
// end: an install stopped half-way is finished first, then the list is
// fetched and checked (ManifestCheck.h), the launcher's own program fetched
// when the list offers a newer one (LauncherUpdate.h), the plan made (PatchPlan.h), the
// free space checked, each file downloaded and verified, and all of them
// put in place at once (PatchCommit.h). Every step that fails leaves the
// game's files as they are, with one line for the player.
//
// It blocks while it works: the window runs it on a thread of its own, the
// command line (Launcher --update) in the foreground. Progress reaches the
// caller through a callback, on the session's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "launcher/patches/LauncherUpdate.h"
#include "launcher/patches/PatchFetcher.h"
#include "launcher/patches/PatchPlan.h"
#include "platform/PatchDisk.h"

namespace patches {

struct PatchProgress {
    enum class Stage { Finishing, Checking, Downloading, Installing };
    Stage stage = Stage::Checking;
    std::string file;         // while downloading: the listed path
    std::uint64_t done = 0;   // bytes of all downloads so far
    std::uint64_t total = 0;  // bytes of all downloads
    bool required = false;    // the list asks to hold Play until installed
};

enum class SessionOutcome {
    UpToDate,   // nothing to do
    Installed,  // the new set is in place
    Offline,    // no mirror answered
    Refused,    // the list was refused (signature, replay, path, ...)
    Expired,    // the list expired; the installed files are played
    Failed,     // a download, the disk or the free space stopped it
    InUse,      // the game holds a file: "Close the game to finish the update"
    // A newer launcher is downloaded and verified: the window puts it in
    // place and starts it, which then updates the game's files itself.
    LauncherReady,
};

struct SessionResult {
    SessionResult() = default;
    SessionResult(SessionOutcome outcome, std::string message) : outcome(outcome), message(std::move(message)) {}

    SessionOutcome outcome = SessionOutcome::Failed;
    std::string message;  // one line for the player
    // When LauncherReady: the verified program (a path in the game folder)
    // and its version.
    std::string launcherStaged;
    std::string launcherVersion;
    // Why a newer launcher offered by the list was not taken (its download
    // failed or did not match the list), in one line; the game's files were
    // updated all the same.
    std::string launcherProblem;
    bool Succeeded() const { return outcome == SessionOutcome::UpToDate || outcome == SessionOutcome::Installed; }
};

struct SessionSettings {
    std::vector<std::string> manifestUrls;  // the list's address on each mirror, tried in order
    std::string publicKey;                  // minisign's "RW..." line
    PlanMode mode = PlanMode::Quick;
    std::int64_t now = 0;  // seconds since 1970 UTC
    // The launcher that runs the session: a list made for another brand is
    // refused (an empty brand accepts any).
    ThisLauncher self;
    // Whether a newer launcher the list offers is fetched (the window's
    // update; the command line updates the game's files only).
    bool updateLauncher = false;
};

class PatchSession {
public:
    PatchSession(platform::PatchDisk& disk, PatchFetcher& fetcher, FileHasher hasher)
        : disk_(disk), fetcher_(fetcher), hasher_(std::move(hasher))
    {
    }

    SessionResult Run(const SessionSettings& settings, const std::function<void(const PatchProgress&)>& progress);

private:
    // Downloads `file` into `staged` from its sources, verified against the
    // list: empty, or why it failed. `fatal` is set when the disk filled up.
    std::string Fetch(const ManifestFile& file, const std::string& staged, const std::string& listUrl,
                      const SessionSettings& settings, const std::function<void(std::uint64_t)>& done, bool& diskFull);

    platform::PatchDisk& disk_;
    PatchFetcher& fetcher_;
    FileHasher hasher_;
};

}  // namespace patches
