/*
 * These tests cover MakePlan, which compares a manifest with the folder and the remembered state
 * from ReadState to choose downloads, removals and whether the state must be saved. They also
 * cover SpaceNeeded, FreeSpaceProblem and DescribeBytes. Install commits a list into a
 * FakePatchDisk the way the launcher does, so later plans see remembered sizes and times.
 * CountingHasher counts hash calls, showing when Quick mode trusts the remembered size and time
 * and when it must read bytes.
 */
#include "launcher/patches/PatchPlan.h"

#include <gtest/gtest.h>

#include "PatchTestSupport.h"
#include "launcher/patches/PatchCommit.h"
#include "platform/testing/FakePatchDisk.h"

namespace patches {
namespace {

using namespace testing;
using platform::testing::FakePatchDisk;

// Installs a list into the fake folder as the launcher would, downloads
// standing in as files put into the staging folder.
void Install(FakePatchDisk& disk, const Manifest& manifest, const std::map<std::string, std::string>& contents)
{
    // No hasher is given: every folder passed to Install is fresh, so none of the listed files is
    // there to hash.
    const Plan plan = MakePlan(manifest, ReadState(disk), disk, PlanMode::Quick, nullptr);
    // Each download's bytes go to its staged path, where Commit takes them from; contents.at
    // throws if a planned path has no content.
    for (const PlannedDownload& download : plan.downloads) disk.Put(download.stagedPath, contents.at(download.file.path));
    // An ASSERT inside a void helper ends only the helper, so the calling test goes on.
    ASSERT_TRUE(Commit(disk, manifest, plan).Done());
}

// Hashes as the test files are made (PatchTestSupport.h), counting the calls.
struct CountingHasher {
    FakePatchDisk& disk;
    int calls = 0;
    FileHasher Get()
    {
        // The lambda captures this, so it must not outlive the CountingHasher. A missing file
        // yields nullopt, and present files are hashed as File hashes test content, so equal
        // hashes mean equal bytes.
        return [this](const std::string& path) -> std::optional<std::string> {
            ++calls;
            if (!disk.Stat(path)) return std::nullopt;
            return File(path, disk.Content(path)).sha256;
        };
    }
};

std::vector<std::string> Paths(const Plan& plan)
{
    std::vector<std::string> paths;
    for (const PlannedDownload& download : plan.downloads) paths.push_back(download.file.path);
    return paths;
}

class PatchPlanTest : public ::testing::Test {
protected:
    FakePatchDisk disk;
    CountingHasher hasher{disk};
    const std::map<std::string, std::string> contents = {
        {"Data/patch-4.MPQ", "four"}, {"Data/enGB/patch-enGB-4.MPQ", "locale"}, {"Data/patch-5.MPQ", "five!"}};
    // Version 2 with two files of 4 and 6 bytes.
    Manifest list = MakeList(2, {File("Data/patch-4.MPQ", "four"), File("Data/enGB/patch-enGB-4.MPQ", "locale")});
};

TEST_F(PatchPlanTest, AnEmptyFolderFetchesEverything)
{
    const Plan plan = MakePlan(list, ReadState(disk), disk, PlanMode::Quick, hasher.Get());
    EXPECT_EQ(Paths(plan), (std::vector<std::string>{"Data/patch-4.MPQ", "Data/enGB/patch-enGB-4.MPQ"}));
    // 10 = 4 ("four") + 6 ("locale"); nothing on the disk is overwritten, so largestReplaced is 0.
    EXPECT_EQ(plan.downloadBytes, 10u);
    EXPECT_EQ(plan.largestReplaced, 0u);
    // A download is staged under its content hash inside the staging folder.
    EXPECT_EQ(plan.downloads[0].stagedPath, "Launcher.patches-staging/" + list.files[0].sha256);
    EXPECT_FALSE(plan.UpToDate());
    EXPECT_EQ(hasher.calls, 0) << "nothing on the disk to hash";
}

TEST_F(PatchPlanTest, AfterAnInstallNothingIsReadAgain)
{
    Install(disk, list, contents);
    const Plan plan = MakePlan(list, ReadState(disk), disk, PlanMode::Quick, hasher.Get());
    EXPECT_TRUE(plan.UpToDate());
    EXPECT_EQ(hasher.calls, 0) << "the remembered size and time are enough";
}

TEST_F(PatchPlanTest, WhatIsFetchedAgain)
{
    // Each case applies a change after an install, to the disk or to the next list, then gives the
    // paths expected to be fetched and the hash calls expected. A size change or a missing file is
    // decided without reading. A new modification time, or a new listed hash with the same size,
    // costs one hash.
    const struct {
        const char* what;
        std::function<void(FakePatchDisk&, Manifest&)> change;
        std::vector<std::string> fetched;
        int hashed;
    } cases[] = {
        {"nothing changed", [](auto&, auto&) {}, {}, 0},
        {"a file changed on the disk, same size",
         [](FakePatchDisk& d, auto&) { d.Put("Data/patch-4.MPQ", "FOUR"); }, {"Data/patch-4.MPQ"}, 1},
        {"a file cut on the disk", [](FakePatchDisk& d, auto&) { d.Put("Data/patch-4.MPQ", "fo"); },
         {"Data/patch-4.MPQ"}, 0},
        {"a file removed", [](FakePatchDisk& d, auto&) { d.files.erase("Data/patch-4.MPQ"); }, {"Data/patch-4.MPQ"}, 0},
        {"touched, content as listed",
         [](FakePatchDisk& d, auto&) { d.Put("Data/patch-4.MPQ", "four"); }, {}, 1},
        {"a new content of the same size in the list",
         [](auto&, Manifest& m) { m.files[0] = File("Data/patch-4.MPQ", "FOUR"); }, {"Data/patch-4.MPQ"}, 1},
        {"a new file in the list",
         [](auto&, Manifest& m) { m.files.push_back(File("Data/patch-5.MPQ", "five!")); }, {"Data/patch-5.MPQ"}, 0},
    };
    for (const auto& c : cases) {
        // A fresh disk and a fresh hasher per case keep installs and counts apart.
        FakePatchDisk d;
        Install(d, list, contents);
        Manifest next = list;
        // The version is raised, so stateChanges must hold even when nothing is fetched.
        next.version = 3;
        c.change(d, next);
        CountingHasher h{d};
        const Plan plan = MakePlan(next, ReadState(d), d, PlanMode::Quick, h.Get());
        EXPECT_EQ(Paths(plan), c.fetched) << c.what;
        EXPECT_EQ(h.calls, c.hashed) << c.what;
        EXPECT_TRUE(plan.stateChanges) << c.what << ": the new version is remembered";
    }
}

TEST_F(PatchPlanTest, ARepairHashesEveryFile)
{
    Install(disk, list, contents);
    // Same size, same time, other bytes: only reading finds it.
    const auto before = disk.files["Data/patch-4.MPQ"];
    // The bytes are changed in place rather than with Put, so the modification time stays; the
    // ASSERT confirms it.
    disk.files["Data/patch-4.MPQ"].bytes = "fuor";
    ASSERT_EQ(disk.files["Data/patch-4.MPQ"].modifiedNs, before.modifiedNs);
    // Quick mode trusts the unchanged size and time and misses the change.
    EXPECT_TRUE(MakePlan(list, ReadState(disk), disk, PlanMode::Quick, hasher.Get()).UpToDate());

    const Plan repair = MakePlan(list, ReadState(disk), disk, PlanMode::Repair, hasher.Get());
    EXPECT_EQ(Paths(repair), std::vector<std::string>{"Data/patch-4.MPQ"});
    // Repair hashed both listed files, 2 calls, and the replaced file on the disk is 4 bytes.
    EXPECT_EQ(hasher.calls, 2);
    EXPECT_EQ(repair.largestReplaced, 4u);
}

TEST_F(PatchPlanTest, FilesCopiedByHandAreKeptWhenTheirHashIsRight)
{
    // No state is remembered, so both files are hashed. The first matches and is kept; the second
    // has the right size but other bytes, so largestReplaced is its 6 bytes.
    disk.Put("Data/patch-4.MPQ", "four");
    disk.Put("Data/enGB/patch-enGB-4.MPQ", "LOCALE");
    const Plan plan = MakePlan(list, ReadState(disk), disk, PlanMode::Quick, hasher.Get());
    EXPECT_EQ(Paths(plan), std::vector<std::string>{"Data/enGB/patch-enGB-4.MPQ"});
    EXPECT_EQ(plan.largestReplaced, 6u);
}

TEST_F(PatchPlanTest, OnlyPresentFilesOfTheDeleteListAreRemoved)
{
    disk.Put("Data/patch-3.MPQ", "three");
    list.remove = {"Data/patch-3.MPQ", "Data/patch-2.MPQ"};
    // patch-2 is not on the disk, so it is left out of the removals rather than failing.
    const Plan plan = MakePlan(list, ReadState(disk), disk, PlanMode::Quick, nullptr);
    EXPECT_EQ(plan.removals, std::vector<std::string>{"Data/patch-3.MPQ"});
}

TEST_F(PatchPlanTest, TwoPathsWithOneContentAreStagedApart)
{
    // Same content as files[0], so the same hash; the second path with that hash is staged with a
    // ".2" suffix so the two downloads do not share one file.
    list.files.push_back(File("Data/copy.MPQ", "four"));
    const Plan plan = MakePlan(list, ReadState(disk), disk, PlanMode::Quick, nullptr);
    ASSERT_EQ(plan.downloads.size(), 3u);
    EXPECT_EQ(plan.downloads[2].stagedPath, plan.downloads[0].stagedPath + ".2");
}

TEST_F(PatchPlanTest, APathThroughALinkOutsideIsRefused)
{
    // Marks Data/enGB as a link leading out of the folder. The plan then carries a refusal naming
    // the path, and Commit refuses to write anything.
    disk.outside.insert("Data/enGB");
    const Plan plan = MakePlan(list, ReadState(disk), disk, PlanMode::Quick, nullptr);
    EXPECT_NE(plan.refusal.find("'Data/enGB/patch-enGB-4.MPQ' leads outside"), std::string::npos) << plan.refusal;
    EXPECT_FALSE(plan.UpToDate());
    EXPECT_FALSE(Commit(disk, list, plan).Done());
    EXPECT_TRUE(disk.files.empty()) << "nothing written";
}

TEST_F(PatchPlanTest, FreeSpaceCountsWhatIsStagedAndTheLargestReplacedFile)
{
    disk.Put("Data/patch-4.MPQ", "old-old-old");  // 11 bytes, replaced
    Plan plan = MakePlan(list, ReadState(disk), disk, PlanMode::Quick, nullptr);
    // 4 + 6 bytes to stage, plus 11 for the largest file being replaced. After 3 of the 6 bytes
    // are already staged, only the missing 3 count: 4 + 3 + 11 = 18.
    EXPECT_EQ(SpaceNeeded(plan, disk), 4u + 6u + 11u);
    disk.Put(plan.downloads[1].stagedPath, "loc");  // half of it came before a cut
    EXPECT_EQ(SpaceNeeded(plan, disk), 4u + 3u + 11u);

    // 18 free is exactly enough; at 17 the message gives both figures, and DescribeBytes shows
    // sizes under 1000 in plain bytes.
    disk.freeSpace = 18;
    EXPECT_FALSE(FreeSpaceProblem(plan, disk));
    disk.freeSpace = 17;
    const auto problem = FreeSpaceProblem(plan, disk);
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, "Not enough free space for the update in /games/wow/: it needs 18 bytes, 17 bytes are free.");
}

TEST_F(PatchPlanTest, SizesThatWouldWrapRoundNeedMoreThanAnyDisk)
{
    // UINT64_MAX - 2 plus 6 would wrap round to 3; the sums stop at UINT64_MAX instead, so no disk
    // can hold them.
    list.files[0].size = UINT64_MAX - 2;
    const Plan plan = MakePlan(list, ReadState(disk), disk, PlanMode::Quick, nullptr);
    EXPECT_EQ(plan.downloadBytes, UINT64_MAX);
    EXPECT_EQ(SpaceNeeded(plan, disk), UINT64_MAX);
    EXPECT_TRUE(FreeSpaceProblem(plan, disk));
}

TEST(PatchSizes, ReadForThePlayer)
{
    // Units are decimal thousands, with "byte" singular for 1. 999960 is 999.96 KB, which rounds
    // to 1000.0 KB and is therefore shown as 1.0 MB.
    EXPECT_EQ(DescribeBytes(1), "1 byte");
    EXPECT_EQ(DescribeBytes(999), "999 bytes");
    EXPECT_EQ(DescribeBytes(1500), "1.5 KB");
    EXPECT_EQ(DescribeBytes(640000), "640 KB");
    EXPECT_EQ(DescribeBytes(999960), "1.0 MB");
    EXPECT_EQ(DescribeBytes(2147483648ull), "2.1 GB");
}

}  // namespace
}  // namespace patches
