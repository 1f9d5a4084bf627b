// Rewriting the realm list file: the new content arrives whole or the old
// file stays as it was, and each failure carries the code the launcher shows.
#include "platform/linux/AtomicFileReplacement.h"

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "platform/linux/IoErrorCode.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/UniqueFd.h"
#include "platform/linux/tests/LinuxTestSupport.h"

namespace platform::linux_os {
namespace {

using testing::ModeOf;
using testing::ReadFile;
using testing::RunInChild;
using testing::TempFolder;

const std::string kOldContent = "set realmlist old.example\r\nset patchlist old.example\r\nset portal eu\r\n";
const std::string kNewContent =
    "set realmlist logon.example\r\nset patchlist logon.example\r\n"
    "set realmlistbn \"\"\r\nset portal eu\r\n";

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class RealmListReplacement : public ::testing::Test {
protected:
    TempFolder root;
    LinuxPlatform os;
};

TEST_F(RealmListReplacement, ReplacesALongerFileWhole)
{
    // Three copies of the old content make 207 bytes against the new content's 93. If the file
    // were written in place without being cut short, its last 114 old bytes would remain and the
    // comparison with kNewContent would fail.
    const std::string path = root.Write("enGB/realmlist.wtf", kOldContent + kOldContent + kOldContent, 0640);
    ASSERT_EQ(os.ReplaceFileContent(path, kNewContent), ioOk);
    EXPECT_EQ(ReadFile(path), kNewContent);
    // The mode 0640 is given when the old file is made, so the replacement has to carry it over to
    // the new file.
    EXPECT_EQ(ModeOf(path), 0640u) << "the file keeps its mode";
    EXPECT_EQ(NamesIn(root / "enGB"), std::vector<std::string>{"realmlist.wtf"}) << "nothing left beside it";
}

TEST_F(RealmListReplacement, CreatesAMissingFile)
{
    root.MakeFolder("enGB");
    // The folder exists but the file does not, so the call creates it, and the test expects mode
    // 0644 for a new file.
    ASSERT_EQ(os.ReplaceFileContent(root / "enGB/realmlist.wtf", kNewContent), ioOk);
    EXPECT_EQ(ReadFile(root / "enGB/realmlist.wtf"), kNewContent);
    EXPECT_EQ(ModeOf(root / "enGB/realmlist.wtf"), 0644u);
    EXPECT_EQ(NamesIn(root / "enGB"), std::vector<std::string>{"realmlist.wtf"});
}

TEST_F(RealmListReplacement, WritesOverTheFileOfAnotherCaseNotBesideIt)
{
    root.Write("Data/enGB/RealmList.WTF", kOldContent);
    // The path is spelled "data/enGB/realmlist.wtf" while the disk holds
    // "Data/enGB/RealmList.WTF". Both the folder and the file must be matched regardless of case,
    // so the write lands in the existing file and the folder still holds a single name.
    ASSERT_EQ(os.ReplaceFileContent(root / "data/enGB/realmlist.wtf", kNewContent), ioOk);
    EXPECT_EQ(ReadFile(root / "Data/enGB/RealmList.WTF"), kNewContent);
    EXPECT_EQ(NamesIn(root / "Data/enGB"), std::vector<std::string>{"RealmList.WTF"});
}

TEST_F(RealmListReplacement, TakesTheLaunchersConcatenatedPaths)
{
    // The launcher folder ends in its separator and the file name starts
    // with one; the Data path mixes in the separator written by the launcher.
    root.Write("realmlist.wtf", kOldContent);
    root.MakeFolder("Data/deDE");
    // Joining the pieces gives a doubled separator before the file name, and the call must still
    // resolve it to the file in the root.
    EXPECT_EQ(os.ReplaceFileContent(root.Path() + "/" + "/realmlist.wtf", kNewContent), ioOk);
    EXPECT_EQ(ReadFile(root / "realmlist.wtf"), kNewContent);
    EXPECT_EQ(os.ReplaceFileContent(root.Path() + "/Data" + "/deDE" + "/realmlist.wtf", kNewContent), ioOk);
    EXPECT_EQ(ReadFile(root / "Data/deDE/realmlist.wtf"), kNewContent);
}

TEST_F(RealmListReplacement, ReplacesALinkByAFileAndLeavesItsTargetAlone)
{
    const std::string elsewhere = root.Write("elsewhere.txt", kOldContent);
    root.MakeFolder("enGB");
    ::symlink(elsewhere.c_str(), (root / "enGB/realmlist.wtf").c_str());
    // Here realmlist.wtf is a symbolic link to elsewhere.txt. After the call the path reads the
    // new content while the target keeps the old, so the link itself is replaced by a regular file
    // rather than written through.
    ASSERT_EQ(os.ReplaceFileContent(root / "enGB/realmlist.wtf", kNewContent), ioOk);
    EXPECT_EQ(ReadFile(root / "enGB/realmlist.wtf"), kNewContent);
    EXPECT_EQ(ReadFile(elsewhere), kOldContent);
}

// Failures the launcher meets in a game folder; in each the old file (if
// any) keeps its content and no temporary file is left.
struct FailureCase {
    // Becomes the suffix of each instantiated test's name.
    const char* name;
    // Builds its state under the given root before the call, and returns the path to pass to
    // ReplaceFileContent.
    std::function<std::string(const TempFolder&)> arrange;  // gives the path to write
    // The launcher code ReplaceFileContent must return for this case.
    int expected;
};

const FailureCase kFailureCases[] = {
    {"ReadOnlyFile", [](const TempFolder& r) { return r.Write("enGB/realmlist.wtf", kOldContent, 0444); },
     ioAccessDenied},
    {"ReadOnlyFileOfAnotherCase",
     [](const TempFolder& r) {
         // Only a read-only file of another case exists, so the lookup must find it and report the
         // denial rather than create a lower-case file beside it.
         r.Write("enGB/RealmList.wtf", kOldContent, 0444);
         return r / "enGB/realmlist.wtf";
     },
     ioAccessDenied},
    {"ReadOnlyFolder",
     [](const TempFolder& r) {
         // The folder is made 0555 after the file is written, so the file itself stays writable
         // but no entry can be added to or renamed within its folder.
         const std::string p = r.Write("enGB/realmlist.wtf", kOldContent);
         ::chmod((r / "enGB").c_str(), 0555);
         return p;
     },
     ioAccessDenied},
    {"FolderNamedLikeTheFile",
     [](const TempFolder& r) {
         // A folder sits at the file's name, with an entry inside so the snapshot sees it.
         r.Write("enGB/realmlist.wtf/inside", kOldContent);
         return r / "enGB/realmlist.wtf";
     },
     ioAccessDenied},
    {"NotAPlainFile",
     [](const TempFolder& r) {
         // A named pipe takes the file's place; the call must refuse it instead of writing into
         // it.
         r.MakeFolder("enGB");
         ::mkfifo((r / "enGB/realmlist.wtf").c_str(), 0644);
         return r / "enGB/realmlist.wtf";
     },
     ioAccessDenied},
    {"MissingFolder", [](const TempFolder& r) { return r / "Data/enGB/realmlist.wtf"; }, ioInvalidFilename},
    {"FileWhereAFolderShouldBe",
     [](const TempFolder& r) {
         // A plain file named enGB stands where the parent folder should be, so the path's parent
         // is not a directory.
         r.Write("enGB", kOldContent);
         return r / "enGB/realmlist.wtf";
     },
     ioInvalidFilename},
    {"NoFileName", [](const TempFolder& r) { return r.MakeFolder("enGB") + "/"; }, ioInvalidFilename},
};

class RealmListFailure : public ::testing::TestWithParam<FailureCase> {
protected:
    TempFolder root;
    LinuxPlatform os;
};

// Walks the folder recursively and maps each path to its content. Symbolic links and anything not
// a regular file are recorded only as present, and a file that cannot be read as "(unreadable)".
// Comparing two snapshots therefore catches changed content as well as any added or removed entry,
// such as a leftover temporary file.
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        if (e.is_symlink() || !e.is_regular_file()) {
            files[e.path().string()] = "(entry)";
            continue;
        }
        files[e.path().string()] = ReadFile(e.path().string()).value_or("(unreadable)");
    }
    return files;
}

TEST_P(RealmListFailure, ReportsTheCodeAndChangesNothing)
{
    // Arranged inside the test, so each case starts from the fixture's own fresh root.
    const std::string path = GetParam().arrange(root);
    // Taken after arranging and before the call, so the comparison covers only what the call did.
    const auto before = Snapshot(root.Path());
    EXPECT_EQ(os.ReplaceFileContent(path, kNewContent), GetParam().expected);
    EXPECT_EQ(Snapshot(root.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, RealmListFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Failures that need a process of their own: limits on the file size or on
// the number of descriptors, a full disk, another user. `replace` makes the
// one call under those conditions.
std::string ExpectReplacementFails(const std::string& path, int expected, const std::function<int()>& replace)
{
    // Captures the parent folder's names and the file's content before `replace` runs. It returns
    // an empty string when the code matches and neither the content nor the entries changed,
    // otherwise a message for the first check that failed.
    const std::string folder = std::filesystem::path(path).parent_path();
    const auto before = testing::ReadFile(path);
    const auto entries = NamesIn(folder);
    const int code = replace();
    // Checked in order: code, then content, then entries; only the first mismatch is reported.
    if (code != expected) return "code " + std::to_string(code) + ", expected " + std::to_string(expected);
    if (testing::ReadFile(path) != before) return "the old file changed";
    if (NamesIn(folder) != entries) return "a temporary file was left behind";
    return "";
}

TEST_F(RealmListReplacement, WriteFailureKeepsTheOldFile)
{
    const std::string path = root.Write("enGB/realmlist.wtf", kOldContent);
    TOLV_EXPECT_CHILD_OK(RunInChild([&] {
        return ExpectReplacementFails(path, EFBIG, [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            // A 16-byte soft and hard limit, so the 93-byte new content cannot be written whole.
            // EFBIG is expected as it stands, since the mapping below passes it on unchanged.
            rlimit limit{16, 16};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            return ReplaceFileAtomically(path, kNewContent);
        });
    }));
}

TEST_F(RealmListReplacement, TooManyOpenFilesGivesFour)
{
    const std::string path = root.Write("enGB/realmlist.wtf", kOldContent);
    TOLV_EXPECT_CHILD_OK(RunInChild([&] {
        return ExpectReplacementFails(path, ioTooManyOpenFiles, [&] {
            rlimit saved{};
            ::getrlimit(RLIMIT_NOFILE, &saved);
            // dup returns the lowest free descriptor number. Closing it and setting the soft limit
            // to that number leaves no descriptor that can be opened: with 0 to 4 in use, dup
            // gives 5, the limit becomes 5, and the next open fails with EMFILE.
            const int lowestFree = ::dup(0);
            ::close(lowestFree);
            rlimit limit{static_cast<rlim_t>(lowestFree), saved.rlim_max};
            ::setrlimit(RLIMIT_NOFILE, &limit);
            const int code = ReplaceFileAtomically(path, kNewContent);
            ::setrlimit(RLIMIT_NOFILE, &saved);
            return code;
        });
    }));
}

// A 16 KiB memory file system in private user and mount namespaces.
TEST_F(RealmListReplacement, FullDiskGivesDiskFull)
{
    // Made in the parent's root; the small file system is mounted over it only inside the child.
    const std::string folder = root.MakeFolder("small");
    TOLV_EXPECT_CHILD_OK(RunInChild([&]() -> std::string {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        // A new user and mount namespace lets an unprivileged process mount tmpfs. When that is
        // not allowed, the message returned begins with "skip:".
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return "skip: no user namespaces here";
        // An unprivileged process must deny setgroups before it may write its gid_map.
        std::ofstream("/proc/self/setgroups") << "deny";
        // Maps root inside the namespace to the caller's own user id, a range of one.
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        // Making every mount private first keeps the tmpfs mount from propagating out of the
        // child's namespace.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0)
            return "skip: cannot mount a small file system here";
        const std::string path = folder + "/realmlist.wtf";
        std::ofstream(path) << kOldContent;
        // 64 KiB of content cannot fit in the 16 KiB file system, so the write meets ENOSPC, which
        // maps to ioDiskFull.
        return ExpectReplacementFails(path, ioDiskFull,
                                      [&] { return ReplaceFileAtomically(path, std::string(64 * 1024, 'x')); });
    }));
}

TEST_F(RealmListReplacement, FolderOfAnotherUserGivesAccessDenied)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ::chmod(root.Path().c_str(), 0755);
    // The root folder is now 0755 and owned by root, as is enGB, so the other user can read the
    // file but cannot create a temporary file beside it.
    const std::string path = root.Write("enGB/realmlist.wtf", kOldContent);  // root's, in a 0755 folder
    TOLV_EXPECT_CHILD_OK(RunInChild([&] {
        // setgid comes first, because once setuid drops root the process may no longer change its
        // group.
        if (::setgid(testing::kNobody) != 0 || ::setuid(testing::kNobody) != 0) return std::string("setuid failed");
        return ExpectReplacementFails(path, ioAccessDenied, [&] { return ReplaceFileAtomically(path, kNewContent); });
    }));
}

TEST_F(RealmListReplacement, FileOfAnotherUserGivesAccessDenied)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ::chmod(root.Path().c_str(), 0755);
    // The folder is world-writable, so the other user could create and rename entries in it. Yet
    // the file is root's, and the test expects ioAccessDenied all the same.
    root.MakeFolder("enGB", 0777);
    const std::string path = root.Write("enGB/realmlist.wtf", kOldContent, 0644);  // root's
    TOLV_EXPECT_CHILD_OK(RunInChild([&] {
        if (::setgid(testing::kNobody) != 0 || ::setuid(testing::kNobody) != 0) return std::string("setuid failed");
        return ExpectReplacementFails(path, ioAccessDenied, [&] { return ReplaceFileAtomically(path, kNewContent); });
    }));
}

// --- Leftovers of killed writers -------------------------------------------

bool IsLeftover(const std::string& name) { return name.rfind(".realmlist.wtf.", 0) == 0; }

// Keeps only the names that start with ".realmlist.wtf.", the prefix of the writer's temporary
// files.
std::vector<std::string> Leftovers(const std::string& folder)
{
    std::vector<std::string> names = NamesIn(folder);
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return !IsLeftover(n); }),
                names.end());
    return names;
}

// The parameter is passed as the third argument of ReplaceFileAtomically; instantiation names true
// "Unnamed" and false "Named".
class TemporaryFileKinds : public ::testing::TestWithParam<bool> {
protected:
    TempFolder root;
};

// Only the writer's own pattern goes, and only where no live writer holds it.
TEST_P(TemporaryFileKinds, NextWriteRemovesItsOwnLeftoversOnly)
{
    const std::string folder = root.MakeFolder("enGB");
    const std::string path = root.Write("enGB/realmlist.wtf", kOldContent);
    // Two leftovers with six-letter-or-digit suffixes, one empty and one full; neither is in the
    // expected list, so the write has to delete both.
    root.Write("enGB/.realmlist.wtf.Ab3xYz", "");
    root.Write("enGB/.realmlist.wtf.q1w2e3", kNewContent);
    // Each kept name misses the pattern in one way: another file name, a three- or seven-character
    // suffix, a hyphen, no leading dot, or an unrelated name.
    const std::vector<std::string> kept = {".other.wtf.Ab3xYz",     ".realmlist.wtf.abc",   ".realmlist.wtf.abcdefg",
                                           ".realmlist.wtf.ab-cde", "realmlist.wtf.Ab3xYz", "busy"};
    for (const auto& name : kept) root.Write("enGB/" + name, "");
    // A writer at work: its temporary file is locked.
    const std::string busy = root.Write("enGB/.realmlist.wtf.BUSY01", "");
    // An exclusive flock on a separate descriptor stands for a live writer. BUSY01 matches the
    // pattern yet appears in the expected list, so a locked temporary file must survive.
    UniqueFd lock(::open(busy.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(lock.Get(), LOCK_EX), 0);

    ASSERT_EQ(ReplaceFileAtomically(path, kNewContent, GetParam()), ioOk);
    EXPECT_EQ(ReadFile(path), kNewContent);
    std::vector<std::string> expected = kept;
    expected.push_back(".realmlist.wtf.BUSY01");
    expected.push_back("realmlist.wtf");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(folder), expected);
}

// Killed at any moment of its write, a writer leaves the old file or the new
// one, never a mix or nothing; and after the next write no temporary file is
// left. The writer is a child that writes in a loop, two contents in turn,
// killed at a random moment.
TEST_P(TemporaryFileKinds, KillsDuringTheWriteLeaveOldOrNewAndNoLeftoverAfterTheNextWrite)
{
    const std::string folder = root.MakeFolder("enGB");
    const std::string path = folder + "/realmlist.wtf";
    // 64 KiB plus 69 bytes against 96 KiB plus 93 bytes. The sizes differ, so a truncated or mixed
    // file equals neither.
    const std::string first = kOldContent + std::string(64 * 1024, 'a');
    const std::string second = kNewContent + std::string(96 * 1024, 'b');
    ASSERT_EQ(ReplaceFileAtomically(path, first, GetParam()), ioOk);
    // A fixed seed makes the kill delays the same on every run.
    std::mt19937 random(12345);
    int roundsWithLeftovers = 0;
    for (int round = 0; round < 50; ++round) {
        // The child writes one byte once it is running, and the parent blocks on it, so the random
        // delay starts after the fork has finished.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            (void)!::write(ready[1], "r", 1);
            // Loops until killed, writing second when i is even and first when it is odd, so every
            // write changes the file.
            for (unsigned i = 0;; ++i) ReplaceFileAtomically(path, i % 2 ? first : second, GetParam());
        }
        ::close(ready[1]);
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        // A delay of 0 to 2999 microseconds before the kill.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        // An empty optional means the file is gone, and the message then reports "no file".
        const auto content = ReadFile(path);
        ASSERT_TRUE(content == first || content == second)
            << "round " << round << ": " << (content ? std::to_string(content->size()) + " bytes" : "no file");
        // Counted before the next write, which must clean up.
        if (!Leftovers(folder).empty()) ++roundsWithLeftovers;
        // The killed writer's lock ended with its process, so this write is expected to remove its
        // temporary file.
        ASSERT_EQ(ReplaceFileAtomically(path, first, GetParam()), ioOk);
        EXPECT_EQ(Leftovers(folder), std::vector<std::string>{}) << "round " << round;
    }
    // Unnamed temporary files leave something only when the kill falls
    // between naming and renaming; named ones in most rounds.
    std::printf("rounds that left a temporary file: %d of 50\n", roundsWithLeftovers);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TemporaryFileKinds, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

// Expects errno values to map to the launcher's codes; others are passed on or replaced as the
// table shows.
TEST(IoCodeFromErrno, MapsOntoTheLaunchersCodes)
{
    struct Case {
        int error;
        int code;
    } cases[] = {
        {0, ioOk},
        {ENOENT, ioInvalidFilename},
        {ENOTDIR, ioInvalidFilename},
        {ENAMETOOLONG, ioInvalidFilename},
        {EMFILE, ioTooManyOpenFiles},
        {ENFILE, ioTooManyOpenFiles},
        {EACCES, ioAccessDenied},
        {EPERM, ioAccessDenied},
        {EROFS, ioAccessDenied},
        {EISDIR, ioAccessDenied},
        {ENOSPC, ioDiskFull},
        {EDQUOT, ioDiskFull},
        // Passed on as the system's number ("I/O error 27") ...
        {EFBIG, EFBIG},
        {EXDEV, EXDEV},
        {ESTALE, ESTALE},
        // ... unless that number would read as one of the launcher's codes.
        {EIO, 29},
        {ENETUNREACH, 29},
        {ESRCH, 29},
        {ENETDOWN, 29},
        {EISCONN, 29},
    };
    // Each errno is checked on its own, and a failure prints the errno it came from.
    for (const Case& c : cases) EXPECT_EQ(IoCodeFromErrno(c.error), c.code) << "errno " << c.error;
}

}  // namespace
}  // namespace platform::linux_os
