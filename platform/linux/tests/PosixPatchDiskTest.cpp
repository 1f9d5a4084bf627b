// The patch installer's view of a real game folder: files replaced in one
// step, sizes and times as the system keeps them, and links that lead out.
#include "platform/linux/PosixPatchDisk.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/linux/tests/LinuxTestSupport.h"

namespace platform::linux_os {
namespace {

using testing::ReadFile;
using testing::TempFolder;

// Paths are relative to the game folder given at construction.
TEST(PosixPatchDisk, FilesAreReplacedMovedAndRemoved)
{
    TempFolder game;
    PosixPatchDisk disk(game.Path());
    game.Write("Data/patch-4.MPQ", "old");
    game.Write("staging/abc", "new content");

    const auto staged = disk.Stat("staging/abc");
    ASSERT_TRUE(staged);
    // "new content" is 11 bytes.
    EXPECT_EQ(staged->size, 11u);
    EXPECT_FALSE(disk.Stat("Data")) << "a folder is no file";
    EXPECT_FALSE(disk.Stat("Data/none"));

    EXPECT_TRUE(disk.FlushFile("staging/abc").Ok());
    EXPECT_TRUE(disk.MakeFolders("Data/enGB/sub").Ok());
    EXPECT_TRUE(disk.MakeFolders("Data/enGB").Ok()) << "an existing folder is fine";
    // The rename replaces the existing patch file in one step.
    EXPECT_TRUE(disk.Rename("staging/abc", "Data/patch-4.MPQ").Ok());
    EXPECT_EQ(ReadFile(game / "Data/patch-4.MPQ"), "new content");
    EXPECT_EQ(disk.Stat("Data/patch-4.MPQ")->modifiedNs, staged->modifiedNs) << "a rename keeps the time";
    EXPECT_TRUE(disk.FlushFolder("Data").Ok());
    // An empty path stands for the game folder itself.
    EXPECT_TRUE(disk.FlushFolder("").Ok());

    // The source was moved away just above, so a second rename finds nothing.
    EXPECT_EQ(disk.Rename("staging/abc", "Data/x").error, DiskError::NotFound);
    EXPECT_TRUE(disk.Remove("Data/patch-4.MPQ").Ok());
    EXPECT_EQ(disk.Remove("Data/patch-4.MPQ").error, DiskError::NotFound);
    // A file that does not exist yet may still be replaced.
    EXPECT_TRUE(disk.CheckReplaceable("Data/x").Ok());
    game.Write("Data/enGB/a.MPQ", "a");
    std::filesystem::create_symlink("a.MPQ", game / "Data/enGB/link");
    // The subfolder "sub" and the link are both left out.
    EXPECT_EQ(disk.ListFiles("Data/enGB"), std::vector<std::string>{"a.MPQ"}) << "files only, no folders or links";
    EXPECT_TRUE(disk.ListFiles("Data/none").empty());

    game.Write("Data/file", "x");
    // A file stands where a folder is needed; the failure carries a detail text.
    const DiskStatus blocked = disk.MakeFolders("Data/file/sub");
    EXPECT_FALSE(blocked.Ok());
    EXPECT_FALSE(blocked.detail.empty());
}

TEST(PosixPatchDisk, SmallFilesAreWrittenWholeAndReadWithACap)
{
    TempFolder game;
    PosixPatchDisk disk(game.Path());
    // The second write replaces the first in full.
    ASSERT_TRUE(disk.WriteFileAtomically("Launcher.patches", "{\"version\": 1}").Ok());
    ASSERT_TRUE(disk.WriteFileAtomically("Launcher.patches", "{\"version\": 2}").Ok());
    std::string bytes;
    EXPECT_TRUE(disk.ReadSmallFile("Launcher.patches", 100, bytes).Ok());
    EXPECT_EQ(bytes, "{\"version\": 2}");
    // The file holds 14 bytes, so a cap of 5 fails.
    EXPECT_FALSE(disk.ReadSmallFile("Launcher.patches", 5, bytes).Ok());
    EXPECT_EQ(disk.ReadSmallFile("missing", 100, bytes).error, DiskError::NotFound);
    EXPECT_EQ(disk.WriteFileAtomically("no/such/folder/x", "x").error, DiskError::NotFound);
    // Only the written file remains: neither write nor the failed one leaves a temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(game.Path()), {}), 1) << "no temporary file left";
}

TEST(PosixPatchDisk, TheFreeSpaceIsThatOfTheDisk)
{
    TempFolder game;
    PosixPatchDisk disk(game.Path());
    const auto free = disk.FreeSpace("");
    ASSERT_TRUE(free);
    // Other programs write to the same disk meanwhile.
    const std::uintmax_t available = std::filesystem::space(game.Path()).available;
    // Allows a 64 MiB difference (64u << 20 = 67108864 bytes).
    EXPECT_LT(*free > available ? *free - available : available - *free, 64u << 20);
    // Describe gives the full path within the game folder.
    EXPECT_EQ(disk.Describe("Data"), game / "Data");
}

TEST(PosixPatchDisk, LinksThatLeadOutsideAreFound)
{
    TempFolder root;
    root.MakeFolder("game/Data/enGB");
    root.MakeFolder("outside");
    root.Write("outside/passwd", "secret");
    const std::string game = root / "game";
    std::filesystem::create_directory_symlink(root / "outside", game + "/Data/out");
    // A relative link to a folder inside the game folder stays inside.
    std::filesystem::create_directory_symlink("enGB", game + "/Data/inside");
    std::filesystem::create_directory_symlink("../../outside", game + "/Data/enGB/up");
    std::filesystem::create_symlink(root / "outside/passwd", game + "/Data/patch.MPQ");
    // A link whose target does not exist still counts as leading out.
    std::filesystem::create_symlink(root / "outside/none", game + "/Data/dangling");
    // A link to another link that leads out counts as leading out too.
    std::filesystem::create_directory_symlink("out", game + "/Data/chain");

    PosixPatchDisk disk(game);
    const struct {
        const char* path;
        bool outside;
    } cases[] = {
        {"Data/enGB/patch.MPQ", false},
        {"Data/new/folder/patch.MPQ", false},
        {"Data/inside/patch.MPQ", false},
        {"Data/out/passwd", true},
        {"Data/out/new.MPQ", true},
        {"Data/out", true},
        {"Data/enGB/up/x", true},
        {"Data/inside/up/x", true},
        {"Data/patch.MPQ", true},
        {"Data/dangling", true},
        {"Data/chain/x", true},
    };
    for (const auto& c : cases) EXPECT_EQ(disk.LeadsOutside(c.path), c.outside) << c.path;

    // The game folder itself may be a link (a folder on another disk).
    std::filesystem::create_directory_symlink(game, root / "linked-game");
    // A game root reached through a link does not by itself count as leading out; only links below
    // it are judged.
    PosixPatchDisk linked(root / "linked-game");
    EXPECT_FALSE(linked.LeadsOutside("Data/inside/patch.MPQ"));
    EXPECT_TRUE(linked.LeadsOutside("Data/out/passwd"));
}

}  // namespace
}  // namespace platform::linux_os
