/*
 * Drives Commit and Recover against FakePatchDisk, which records each step that changes the disk
 * and can throw Killed or return a DiskError at a chosen step. The fixture puts version 1 on the
 * fake disk, stages version 2's downloads and builds the plan. Each test then interrupts the
 * commit or the recovery at every step in turn, holds a file busy, or plants a damaged journal.
 * The game's files must then be exactly the version 1 set or the version 2 set, with the state
 * file agreeing and no journal left. ExpectTheNextCheckCompletes then plans and commits again to
 * show that version 2 can always be reached from what was left.
 */
#include "launcher/patches/PatchCommit.h"

#include <gtest/gtest.h>

#include "PatchTestSupport.h"
#include "launcher/patches/PatchFolderNames.h"
#include "platform/testing/FakePatchDisk.h"

namespace patches {
namespace {

using namespace testing;
using platform::DiskError;
using platform::testing::FakePatchDisk;
using Files = std::map<std::string, std::string>;

// The launcher's state file, journal and staging folder, which GameFiles leaves out so only the
// game's own files are compared.
const std::vector<std::string> kOwnEntries = {std::string(kStateFile), std::string(kJournalFile),
                                              std::string(kStagingFolder)};

// A game folder with version 1 installed: two patches beside files of the
// game that no list names. Version 2 replaces one patch, adds a locale
// patch in a folder that does not exist yet, and retires the other patch.
class PatchCommitTest : public ::testing::Test {
protected:
    // Includes files that no list names, which every outcome must leave untouched.
    const Files oldSet = {{"Data/common.MPQ", "game"},
                          {"WTF/Config.wtf", "settings"},
                          {"Data/patch-3.MPQ", "three"},
                          {"Data/patch-4.MPQ", "four-old"}};
    const Files newSet = {{"Data/common.MPQ", "game"},
                          {"WTF/Config.wtf", "settings"},
                          {"Data/patch-4.MPQ", "four-new"},
                          {"Data/enGB/patch-enGB-4.MPQ", "locale"}};
    const Manifest v1 = MakeList(1, {File("Data/patch-3.MPQ", "three"), File("Data/patch-4.MPQ", "four-old")});
    // Version 2 replaces patch-4, adds a locale patch under a folder that version 1 lacks, and
    // names patch-3 for removal.
    const Manifest v2 = MakeList(2, {File("Data/patch-4.MPQ", "four-new"), File("Data/enGB/patch-enGB-4.MPQ", "locale")},
                                 {"Data/patch-3.MPQ"});

    // The folder with version 1 installed and version 2 downloaded, and
    // the plan that puts version 2 in place.
    Plan Prepare(FakePatchDisk& disk)
    {
        // Version 1's files plus a state file recording them with the fake disk's modification
        // times, so the planner sees version 1 installed and unchanged.
        disk.Put("Data/common.MPQ", "game");
        disk.Put("WTF/Config.wtf", "settings");
        disk.Put("Data/patch-3.MPQ", "three");
        disk.Put("Data/patch-4.MPQ", "four-old");
        disk.Put(std::string(kStateFile), WriteState(StateOf(disk, v1)));
        return Stage(disk, v2);
    }

    Plan Stage(FakePatchDisk& disk, const Manifest& manifest)
    {
        // Writes each planned download to its staging path with the new set's contents, as if
        // fetched; at() throws if the plan asks for a path outside the new set.
        Plan plan = MakePlan(manifest, ReadState(disk), disk, PlanMode::Quick, nullptr);
        for (const PlannedDownload& download : plan.downloads)
            disk.Put(download.stagedPath, newSet.at(download.file.path));
        return plan;
    }

    // Builds the state the way an install records it: the list's version and, per file, path,
    // size, hash and current modification time; Stat must find every file.
    static PatchState StateOf(FakePatchDisk& disk, const Manifest& manifest)
    {
        PatchState state;
        state.version = manifest.version;
        for (const ManifestFile& file : manifest.files)
            state.files.push_back({file.path, file.size, file.sha256, disk.Stat(file.path)->modifiedNs});
        return state;
    }

    // The game's files are exactly one of the two sets, and the state says
    // which.
    void ExpectOldOrNew(FakePatchDisk& disk, const std::string& when)
    {
        // Anything other than exactly one set fails, as do a state version that disagrees with the
        // files and a journal still pending.
        const Files files = disk.GameFiles(kOwnEntries);
        const PatchState state = ReadState(disk);
        if (files == oldSet) {
            EXPECT_EQ(state.version, 1u) << when;
        } else {
            EXPECT_EQ(files, newSet) << when << ": neither the old set nor the new one";
            EXPECT_EQ(state.version, 2u) << when;
        }
        EXPECT_FALSE(CommitPending(disk)) << when;
    }

    // What the next start does: finish what was stopped, check again, and
    // install what is still missing; the new set must come of it.
    void ExpectTheNextCheckCompletes(FakePatchDisk& disk, const std::string& when)
    {
        // This must succeed from either outcome of ExpectOldOrNew, whether version 1 or version 2
        // is recorded.
        const Plan plan = Stage(disk, v2);
        const CommitResult result = Commit(disk, v2, plan);
        EXPECT_TRUE(result.Done()) << when << ": " << result.message;
        EXPECT_EQ(disk.GameFiles(kOwnEntries), newSet) << when;
        EXPECT_TRUE(MakePlan(v2, ReadState(disk), disk, PlanMode::Quick, nullptr).UpToDate()) << when;
    }

    // Counts the steps of one uninterrupted commit on a fresh fixture, subtracting the count after
    // Prepare; the kill and failure loops run up to this number.
    int StepsOfACleanCommit()
    {
        FakePatchDisk disk;
        const Plan plan = Prepare(disk);
        const int before = disk.StepCount();
        EXPECT_TRUE(Commit(disk, v2, plan).Done());
        return disk.StepCount() - before;
    }
};

TEST_F(PatchCommitTest, PutsTheNewSetInPlaceAndRemembersIt)
{
    FakePatchDisk disk;
    const Plan plan = Prepare(disk);
    // Clears the recorded steps so only Commit's own appear in the comparison below.
    disk.steps.clear();
    const CommitResult result = Commit(disk, v2, plan);
    ASSERT_TRUE(result.Done()) << result.message;
    EXPECT_EQ(disk.GameFiles(kOwnEntries), newSet);
    const std::string s4 = "Launcher.patches-staging/" + v2.files[0].sha256;
    const std::string sL = "Launcher.patches-staging/" + v2.files[1].sha256;
    // The order is the point: staged files are flushed before the journal is written, the journal
    // before the first rename, renames and their folders flushed before patch-3 is removed, and
    // the new state written before the journal goes. A kill between two steps then leaves either
    // untouched game files or a journal that Recover can finish.
    EXPECT_EQ(disk.steps, (std::vector<std::string>{
                              "FlushFile " + s4,
                              "FlushFile " + sL,
                              "Write Launcher.patches-journal",
                              "MakeFolders Data",
                              "Rename " + s4 + " -> Data/patch-4.MPQ",
                              "MakeFolders Data/enGB",
                              "Rename " + sL + " -> Data/enGB/patch-enGB-4.MPQ",
                              "FlushFolder Data",
                              "FlushFolder Data/enGB",
                              "FlushFolder Launcher.patches-staging",
                              "Remove Data/patch-3.MPQ",
                              "FlushFolder Data",
                              "Write Launcher.patches",
                              "Remove Launcher.patches-journal",
                              "FlushFolder ",
                          }));
    const PatchState state = ReadState(disk);
    EXPECT_EQ(state.version, 2u);
    ASSERT_EQ(state.files.size(), 2u);
    // The state keeps the list's file order, so index 1 is the locale patch; its time must be the
    // one it has after the rename.
    EXPECT_EQ(state.files[1].path, "Data/enGB/patch-enGB-4.MPQ");
    EXPECT_EQ(state.files[1].modifiedNs, disk.Stat("Data/enGB/patch-enGB-4.MPQ")->modifiedNs);
}

TEST_F(PatchCommitTest, AKillAtAnyStepLeavesTheOldSetOrTheNewOne)
{
    const int steps = StepsOfACleanCommit();
    // Eleven or more steps, so the loop reaches the removal and the state write, not only the
    // early flushes.
    ASSERT_GT(steps, 10);
    for (int kill = 1; kill <= steps; ++kill) {
        const std::string when = "killed at step " + std::to_string(kill);
        FakePatchDisk disk;
        const Plan plan = Prepare(disk);
        // Kill points are relative to the count after Prepare, as in StepsOfACleanCommit.
        disk.KillAt(disk.StepCount() + kill);
        // Killed escapes Commit like a process dying mid-step; Revive makes the disk usable again.
        EXPECT_THROW(Commit(disk, v2, plan), FakePatchDisk::Killed) << when;
        disk.Revive();
        // The next start, before Play.
        const CommitResult recovered = Recover(disk);
        EXPECT_TRUE(recovered.Done()) << when << ": " << recovered.message;
        ExpectOldOrNew(disk, when);
        ExpectTheNextCheckCompletes(disk, when);
    }
}

TEST_F(PatchCommitTest, AKillWhileFinishingIsFinishedNextTime)
{
    const int steps = StepsOfACleanCommit();
    for (int kill = 1; kill <= steps; ++kill) {
        // For each kill in the commit, the recovery is killed at step 1, 2 and on until one
        // recovery runs through without reaching its kill point; a further Recover must then
        // finish. If a recovery needs three steps, again runs 1 to 4 and the fourth pass breaks.
        for (int again = 1;; ++again) {
            const std::string when = "killed at step " + std::to_string(kill) + ", then at step " +
                                     std::to_string(again) + " of the recovery";
            FakePatchDisk disk;
            const Plan plan = Prepare(disk);
            disk.KillAt(disk.StepCount() + kill);
            EXPECT_THROW(Commit(disk, v2, plan), FakePatchDisk::Killed) << when;
            disk.Revive();
            const int start = disk.StepCount();
            disk.KillAt(start + again);
            bool killed = false;
            try {
                Recover(disk);
            } catch (const FakePatchDisk::Killed&) {
                killed = true;
            }
            disk.Revive();
            EXPECT_TRUE(Recover(disk).Done()) << when;
            ExpectOldOrNew(disk, when);
            if (!killed) break;  // the recovery had fewer steps
        }
    }
}

TEST_F(PatchCommitTest, AFailingDiskLeavesTheOldSetOrTheNewOne)
{
    const int steps = StepsOfACleanCommit();
    // Unlike a kill, an injected error makes Commit return, and it must explain itself in a
    // message.
    for (const DiskError error : {DiskError::Other, DiskError::NoSpace, DiskError::InUse}) {
        for (int fail = 1; fail <= steps; ++fail) {
            const std::string when = "error " + std::to_string(static_cast<int>(error)) + " at step " +
                                     std::to_string(fail);
            FakePatchDisk disk;
            const Plan plan = Prepare(disk);
            disk.FailAt(disk.StepCount() + fail, error);
            const CommitResult result = Commit(disk, v2, plan);
            EXPECT_FALSE(result.message.empty()) << when;
            // An InUse error that leaves the commit unfinished must be reported as InUse, telling
            // the player to close the game.
            if (error == DiskError::InUse && !result.Done()) {
                EXPECT_EQ(result.outcome, CommitOutcome::InUse) << when;
                EXPECT_EQ(result.message, kCloseTheGame) << when;
            }
            // Once the disk works again (the game closed), the next start.
            EXPECT_TRUE(Recover(disk).Done()) << when;
            ExpectOldOrNew(disk, when);
            ExpectTheNextCheckCompletes(disk, when);
        }
    }
}

TEST_F(PatchCommitTest, ARunningGameStopsTheInstallBeforeAnythingChanges)
{
    // Both the file to be replaced and the one to be removed are tried as held by the game.
    for (const char* held : {"Data/patch-4.MPQ", "Data/patch-3.MPQ"}) {
        FakePatchDisk disk;
        const Plan plan = Prepare(disk);
        const auto before = disk.files;
        disk.inUse.insert(held);
        const CommitResult result = Commit(disk, v2, plan);
        EXPECT_EQ(result.outcome, CommitOutcome::InUse) << held;
        EXPECT_EQ(result.message, "Close the game to finish the update.") << held;
        // The busy check comes before any step, so no journal is written and the same plan can be
        // committed once the file is free.
        EXPECT_EQ(disk.StepCount(), 0) << held << ": nothing changed on the disk";
        EXPECT_EQ(disk.files.size(), before.size()) << held;
        EXPECT_FALSE(CommitPending(disk)) << held;

        disk.inUse.clear();  // the game closed
        EXPECT_TRUE(Commit(disk, v2, plan).Done()) << held;
        EXPECT_EQ(disk.GameFiles(kOwnEntries), newSet) << held;
    }
}

TEST_F(PatchCommitTest, AGameStartedDuringTheInstallHoldsItUntilClosed)
{
    FakePatchDisk disk;
    const Plan plan = Prepare(disk);
    // The check passes; then the game opens patch-3, which is to be removed.
    disk.FailAt(disk.StepCount() + 11, DiskError::InUse);
    const CommitResult result = Commit(disk, v2, plan);
    ASSERT_EQ(result.outcome, CommitOutcome::InUse) << result.message;
    EXPECT_TRUE(CommitPending(disk)) << "the journal stays, and Play waits for it";
    disk.inUse.insert("Data/patch-3.MPQ");
    // With patch-3 still held, Recover reports InUse again and keeps the journal.
    EXPECT_EQ(Recover(disk).outcome, CommitOutcome::InUse) << "still running";
    EXPECT_TRUE(CommitPending(disk));
    disk.inUse.clear();
    // Once the file is free, Recover finishes the removal and the new set is in place.
    EXPECT_TRUE(Recover(disk).Done());
    ExpectOldOrNew(disk, "after the game closed");
    EXPECT_EQ(disk.GameFiles(kOwnEntries), newSet);
}

TEST_F(PatchCommitTest, AMissingDownloadChangesNothing)
{
    FakePatchDisk disk;
    const Plan plan = Prepare(disk);
    // One download is gone and the other holds seven of the eight expected bytes, so its size
    // cannot match.
    disk.files.erase(plan.downloads[1].stagedPath);
    disk.Put(plan.downloads[0].stagedPath, "four-ne");  // cut short
    const CommitResult result = Commit(disk, v2, plan);
    EXPECT_EQ(result.outcome, CommitOutcome::Failed);
    // The message names patch-4 by its game path; no disk step is taken, so the old set stays.
    EXPECT_NE(result.message.find("'Data/patch-4.MPQ'"), std::string::npos) << result.message;
    EXPECT_EQ(disk.GameFiles(kOwnEntries), oldSet);
    EXPECT_EQ(disk.StepCount(), 0);
}

TEST_F(PatchCommitTest, ADamagedJournalIsDroppedAndTheFilesCheckedAgain)
{
    const std::string staged = "Launcher.patches-staging/" + v2.files[0].sha256;
    // Builds a journal shaped like a real one, with one rename and one removal, so each case
    // varies only the paths.
    auto journal = [](const std::string& from, const std::string& to, const std::string& removed) {
        return R"({"format": 1, "version": 2, "renames": [{"from": ")" + from + R"(", "to": ")" + to +
               R"("}], "delete": [")" + removed + R"("], "files": []})";
    };
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"cut short", "{\"renames\": ["},
        {"not JSON", "\x01\x02"},
        {"a rename out of the folder", journal(staged, "../../.profile", "Data/x")},
        {"a rename from outside the staging folder", journal("../x", "Data/patch-4.MPQ", "Data/x")},
        {"a rename from the game's own files", journal("Data/common.MPQ", "Data/patch-4.MPQ", "Data/x")},
        {"a removal out of the folder", journal(staged, "Data/patch-4.MPQ", "/etc/passwd")},
    };
    // Each damaged journal must be refused without acting on any of it and then removed so Play
    // does not wait on it, and a fresh plan and commit must still reach version 2.
    for (const auto& c : cases) {
        FakePatchDisk disk;
        Prepare(disk);
        disk.Put(std::string(kJournalFile), c.text);
        const CommitResult result = Recover(disk);
        EXPECT_EQ(result.outcome, CommitOutcome::Failed) << c.what;
        EXPECT_FALSE(CommitPending(disk)) << c.what;
        EXPECT_EQ(disk.GameFiles(kOwnEntries), oldSet) << c.what << ": nothing done";
        ExpectTheNextCheckCompletes(disk, c.what);
    }
}

// With no journal, Recover reports done without a single disk step.
TEST_F(PatchCommitTest, NothingPendingIsNothingToDo)
{
    FakePatchDisk disk;
    EXPECT_TRUE(Recover(disk).Done());
    EXPECT_EQ(disk.StepCount(), 0);
}

}  // namespace
}  // namespace patches
