// The install on a real folder, with a real kill -9: a child process runs
// the commit and is killed by SIGKILL just before its n-th step, for every
// n; the next "start" (this process) finishes from the journal, and the
// game's files must then be exactly the old set or the new one.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "PatchTestSupport.h"
#include "launcher/patches/PatchCommit.h"
#include "launcher/patches/PatchFolderNames.h"
#include "platform/linux/PosixPatchDisk.h"

namespace patches {
namespace {

using namespace testing;
using platform::DiskStatus;
using platform::PatchDisk;
using Files = std::map<std::string, std::string>;

// The real disk, with SIGKILL raised just before the n-th step that
// changes it.
class DyingDisk : public PatchDisk {
public:
    DyingDisk(PatchDisk& disk, int dieAt) : disk_(disk), dieAt_(dieAt) {}

    std::optional<platform::PatchFileStat> Stat(const std::string& p) override { return disk_.Stat(p); }
    DiskStatus ReadSmallFile(const std::string& p, std::size_t cap, std::string& bytes) override
    {
        return disk_.ReadSmallFile(p, cap, bytes);
    }
    DiskStatus WriteFileAtomically(const std::string& p, const std::string& bytes) override
    {
        Step();
        return disk_.WriteFileAtomically(p, bytes);
    }
    DiskStatus MakeFolders(const std::string& f) override { return Step(), disk_.MakeFolders(f); }
    DiskStatus FlushFile(const std::string& p) override { return Step(), disk_.FlushFile(p); }
    DiskStatus Rename(const std::string& a, const std::string& b) override { return Step(), disk_.Rename(a, b); }
    DiskStatus Remove(const std::string& p) override { return Step(), disk_.Remove(p); }
    DiskStatus FlushFolder(const std::string& f) override { return Step(), disk_.FlushFolder(f); }
    DiskStatus CheckReplaceable(const std::string& p) override { return disk_.CheckReplaceable(p); }
    std::vector<std::string> ListFiles(const std::string& f) override { return disk_.ListFiles(f); }
    std::optional<std::uint64_t> FreeSpace(const std::string& f) override { return disk_.FreeSpace(f); }
    bool LeadsOutside(const std::string& p) override { return disk_.LeadsOutside(p); }
    std::string Describe(const std::string& f) override { return disk_.Describe(f); }

private:
    void Step()
    {
        if (++steps_ == dieAt_) ::raise(SIGKILL);
    }
    PatchDisk& disk_;
    int dieAt_;
    int steps_ = 0;
};

TEST(PatchCommitOnDisk, AKillNineAtAnyStepLeavesTheOldSetOrTheNewOne)
{
    const Files oldSet = {{"Data/common.MPQ", "game"}, {"Data/patch-3.MPQ", "three"}, {"Data/patch-4.MPQ", "four-old"}};
    const Files newSet = {{"Data/common.MPQ", "game"},
                          {"Data/patch-4.MPQ", "four-new"},
                          {"Data/enGB/patch-enGB-4.MPQ", "locale"}};
    const Manifest v2 = MakeList(2, {File("Data/patch-4.MPQ", "four-new"), File("Data/enGB/patch-enGB-4.MPQ", "locale")},
                                 {"Data/patch-3.MPQ"});

    bool survived = false;
    for (int dieAt = 1; !survived; ++dieAt) {
        const std::string when = "killed before step " + std::to_string(dieAt);
        ScratchFolder scratch;
        const std::filesystem::path game = scratch.Path() / "game";
        for (const auto& [path, bytes] : oldSet) WriteFile(game / path, bytes);
        platform::linux_os::PosixPatchDisk disk(game.string());
        const Plan plan = MakePlan(v2, ReadState(disk), disk, PlanMode::Quick, nullptr);
        ASSERT_EQ(plan.downloads.size(), 2u);
        for (const PlannedDownload& download : plan.downloads)
            WriteFile(game / download.stagedPath, newSet.at(download.file.path));

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DyingDisk dying(disk, dieAt);
            ::_exit(Commit(dying, v2, plan).Done() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0) << when;
            survived = true;  // the commit has fewer steps: every one was tried
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << when;
        }

        // The next start.
        const CommitResult recovered = Recover(disk);
        EXPECT_TRUE(recovered.Done()) << when << ": " << recovered.message;
        const Files files = GameFilesIn(game);
        const PatchState state = ReadState(disk);
        if (files == oldSet) {
            EXPECT_FALSE(state.version) << when;
            // The downloads wait in the staging folder: the next check
            // installs them without fetching again.
            const Plan again = MakePlan(v2, state, disk, PlanMode::Quick, nullptr);
            EXPECT_EQ(SpaceNeeded(again, disk), again.largestReplaced) << when;
            EXPECT_TRUE(Commit(disk, v2, again).Done()) << when;
        } else {
            EXPECT_EQ(files, newSet) << when << ": neither the old set nor the new one";
            EXPECT_EQ(state.version, 2u) << when;
        }
        EXPECT_EQ(GameFilesIn(game), newSet) << when;
        EXPECT_TRUE(MakePlan(v2, ReadState(disk), disk, PlanMode::Quick, nullptr).UpToDate()) << when;
        ASSERT_LT(dieAt, 100);
    }
}

}  // namespace
}  // namespace patches
