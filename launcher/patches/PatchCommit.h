// Putting verified downloads in place, all or nothing.
//
// The game must only ever see the old set of files or the new one, also
// when the launcher is killed or the machine stops half-way. So the install
// runs in steps, each of which can be done again:
//   0. Before anything changes: every staged file is there at its listed
//      size and on the disk, no target leads outside the folder through a
//      link, and no file to replace or delete is held by a running game.
//      A file in use stops the install here, with nothing done ("Close the
//      game to finish the update").
//   1. The journal (kJournalFile) is written and flushed: every staged ->
//      final rename, the delete list and the files to remember. From here on
//      the new set is decided; the journal is written atomically, so it is
//      either complete or absent.
//   2. The renames, each replacing the old file in one step; then their
//      folders are flushed.
//   3. The delete list; missing files are fine.
//   4. The state file (PatchState.h): the new version and what is installed.
//   5. The journal is removed.
// Recover() runs the same steps 2 to 5 from the journal, at the next start,
// before Play is enabled: a staged file that is still there is renamed, one
// that is gone was renamed already; removing what is gone changes nothing.
// A kill before step 1 completes leaves the old set (and the staged files,
// kept for the next try); a kill after it leaves the new set once Recover()
// has run. The in-use check of step 0 makes a game that is running when the
// install starts stop it before anything changes; a game started in the
// moment between the check and a rename stops the install with the journal
// kept, and it is finished on the next try, once the game is closed: the
// launcher starts no game while a journal is there, so the mixed set is
// never played.
#pragma once

#include <string>

#include "launcher/patches/PatchManifest.h"
#include "launcher/patches/PatchPlan.h"
#include "platform/PatchDisk.h"

namespace patches {

enum class CommitOutcome {
    Done,     // the new set is in place (or there was nothing to finish)
    InUse,    // a file is held by the running game; try again once it is closed
    Failed,   // the disk refused; the message says what
};

struct CommitResult {
    CommitOutcome outcome = CommitOutcome::Done;
    std::string message;  // one line for the player, when not Done
    bool Done() const { return outcome == CommitOutcome::Done; }
};

inline constexpr const char* kCloseTheGame = "Close the game to finish the update.";

// Installs the plan's downloads, which the caller has verified in the
// staging folder, removes the plan's removals and records the list as
// accepted.
CommitResult Commit(platform::PatchDisk& disk, const Manifest& manifest, const Plan& plan);

// Whether an install was stopped half-way and waits for Recover().
bool CommitPending(platform::PatchDisk& disk);

// Finishes an install that was stopped half-way; Done at once when none was.
CommitResult Recover(platform::PatchDisk& disk);

}  // namespace patches
