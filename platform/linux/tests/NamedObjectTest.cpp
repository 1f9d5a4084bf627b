// The named object that marks a running copy of the launcher: created by the
// first holder, seen by later ones, gone with its creator however it ended;
// and the call that asks the holder to come forward. Each case runs with a
// runtime folder and, as in a session without one, on the abstract name.
#include "platform/linux/AbstractSocketObject.h"

#include <glib.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/linux/HolderCalls.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/RuntimeFolderObject.h"
#include "platform/linux/tests/LinuxTestSupport.h"

namespace platform::linux_os {
namespace {

using testing::RunInChild;
using testing::TempFolder;

// Names private to this test run, so that parallel runs and a launcher that
// happens to be running do not meet.
std::string UniqueName(const std::string& base) { return "test-" + std::to_string(::getpid()) + "-" + base; }

// XDG_RUNTIME_DIR set to `value`, or removed when there is none, for the
// length of a test.
class ScopedRuntimeFolder {
public:
    // Reads the old value before changing anything, so the destructor can put back exactly what
    // the process had.
    explicit ScopedRuntimeFolder(const std::optional<std::string>& value)
    {
        // When the variable was unset, saved_ stays empty and the destructor unsets it again
        // rather than leaving the test's value behind.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
        if (value)
            ::setenv("XDG_RUNTIME_DIR", value->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    ~ScopedRuntimeFolder()
    {
        if (saved_)
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

private:
    // Empty means the variable was absent before the test, not set to an empty string.
    std::optional<std::string> saved_;
};

// Uses lstat, so a link reports its own mode and not its target's; masking with 07777 keeps the
// permission, setuid, setgid and sticky bits and drops the file type, e.g. a plain file of mode
// 0100600 gives 0600.
mode_t ModeOfLock(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Runs the GUI thread's main loop until `done` or a generous limit.
bool PumpUntil(const std::function<bool()>& done)
{
    // Returns false on timeout instead of looping forever, so a missing answer shows up as a
    // failed expectation.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // The iteration does not block; when it had nothing to dispatch, a short sleep keeps the
        // loop from spinning at full speed.
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Lets the main loop run a little, for calls that must not come.
void PumpFor(std::chrono::milliseconds span)
{
    // Unlike PumpUntil, this always runs for the whole span, so that a late, unwanted call has
    // time to arrive and be counted.
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end)
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Each parameterised case runs once with XDG_RUNTIME_DIR pointing at a private folder and once
// with it unset.
enum class Where { RuntimeFolder, AbstractName };

// Member order matters: runtime must exist before RuntimePath makes its folder, and os comes last
// so LinuxPlatform is built after the variable is set; destruction runs backwards, so os goes
// before the variable is restored and the folder removed.
class NamedObjects : public ::testing::TestWithParam<Where> {
protected:
    bool InRuntimeFolder() const { return GetParam() == Where::RuntimeFolder; }
    // A 0700 folder, which OpenRuntimeFolder accepts as private to this user.
    std::string RuntimePath() { return runtime.MakeFolder("runtime", 0700); }

    TempFolder runtime;
    ScopedRuntimeFolder runtimeVariable{InRuntimeFolder() ? std::optional<std::string>(RuntimePath()) : std::nullopt};
    LinuxPlatform os;
};

// The name generator gives each parameter a readable suffix in test output instead of an index.
INSTANTIATE_TEST_SUITE_P(Both, NamedObjects, ::testing::Values(Where::RuntimeFolder, Where::AbstractName),
                         [](const auto& info) {
                             return info.param == Where::RuntimeFolder ? "RuntimeFolder" : "AbstractName";
                         });

TEST_P(NamedObjects, FirstCreatesSecondFindsAndTheNameGoesWithTheCreator)
{
    const std::string name = UniqueName("World of Warcraft");
    auto first = os.OpenNamedObject(name);
    ASSERT_NE(first.object, nullptr);
    EXPECT_FALSE(first.alreadyExisted);

    auto second = os.OpenNamedObject(name);
    ASSERT_NE(second.object, nullptr) << "the second holder gets an object too";
    EXPECT_TRUE(second.alreadyExisted);

    // Dropping the creator's object is what frees the name; the second holder's object is still
    // alive here and does not keep it taken.
    first.object.reset();
    auto third = os.OpenNamedObject(name);
    ASSERT_NE(third.object, nullptr);
    EXPECT_FALSE(third.alreadyExisted) << "free again once its creator let go";
}

TEST_P(NamedObjects, NameOfAKilledHolderIsFreeAgain)
{
    const std::string name = UniqueName("killed");
    // The pipe is a handshake: the parent checks the name only after the child has written that it
    // holds it, so the check cannot run too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    // The child builds its own LinuxPlatform and reports 'y' only if it created the name rather
    // than finding it taken.
    if (holder == 0) {
        LinuxPlatform childOs;
        auto held = childOs.OpenNamedObject(name);
        const char ok = held.object && !held.alreadyExisted ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
        // The child never lets go by itself; it is killed with SIGKILL, so no destructor runs and
        // the name must be released by the process simply ending.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(ok, 'y');
    EXPECT_TRUE(os.OpenNamedObject(name).alreadyExisted) << "held by the other process";

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // After waitpid the child is gone, so its name must be free even though no cleanup code of its
    // own ran.
    auto after = os.OpenNamedObject(name);
    ASSERT_NE(after.object, nullptr);
    EXPECT_FALSE(after.alreadyExisted);

    // What the killed holder left behind does not take the calls.
    int calls = 0;
    // Whatever the killed child left in the runtime folder must not swallow the call; only the new
    // holder may answer it.
    after.object->AnswerCalls([&] { ++calls; });
    auto caller = os.OpenNamedObject(name);
    ASSERT_TRUE(caller.alreadyExisted);
    EXPECT_TRUE(caller.object->CallHolder());
    EXPECT_TRUE(PumpUntil([&] { return calls == 1; })) << "the new holder answers";
}

TEST_P(NamedObjects, ACallReachesTheHolderOnItsMainLoop)
{
    const std::string name = UniqueName("calls");
    auto holder = os.OpenNamedObject(name);
    ASSERT_FALSE(holder.alreadyExisted);
    int calls = 0;
    holder.object->AnswerCalls([&] { ++calls; });
    // The holder itself gets false, as no other copy holds the name on its behalf.
    EXPECT_FALSE(holder.object->CallHolder()) << "the holder has nobody to call";

    auto second = os.OpenNamedObject(name);
    auto third = os.OpenNamedObject(name);
    ASSERT_TRUE(second.alreadyExisted && third.alreadyExisted);
    EXPECT_TRUE(second.object->CallHolder());
    EXPECT_TRUE(third.object->CallHolder());
    // CallHolder returns before the callback runs; answers are dispatched later from the GUI main
    // loop, so the count is still 0 here.
    EXPECT_EQ(calls, 0) << "answered from the loop, not inside the call";
    // Two callers, two answers: calls are not merged.
    EXPECT_TRUE(PumpUntil([&] { return calls == 2; })) << calls;

    // With the holder gone, CallHolder must fail and no answer queued earlier may arrive late
    // during the 50 ms pump.
    holder.object.reset();
    EXPECT_FALSE(second.object->CallHolder()) << "nobody answers once the holder has gone";
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, 2);
}

TEST_P(NamedObjects, OnlyAWholeRequestFromThisUserCalls)
{
    const std::string name = UniqueName("requests");
    auto holder = os.OpenNamedObject(name);
    int calls = 0;
    holder.object->AnswerCalls([&] { ++calls; });
    // The test talks to the holder's listening socket directly: <stem>.socket in the runtime
    // folder, or the abstract address built from this user and name.
    UnixAddress address;
    if (InRuntimeFolder())
        ASSERT_TRUE(MakePathAddress(runtime / ("runtime/" + RuntimeFileStem(::getuid(), name) + ".socket"), address));
    else
        address = MakeAbstractAddress(AbstractSocketAddress(::getuid(), name));

    // Only the first case, whole or split, must call; every other byte sequence counts for
    // nothing.
    struct Case {
        const char* what;
        std::vector<std::string> pieces;  // sent one by one, the loop running in between
        int calls;
    } cases[] = {
        {"the request", {"present\n"}, 1},
        {"the request in pieces", {"pre", "sent", "\n"}, 1},
        {"nothing said", {}, 0},
        {"a cut request", {"pres"}, 0},
        {"no line end", {"present"}, 0},
        {"another word", {"quit\n"}, 0},
        {"more than the request", {"present\nagain"}, 0},
        {"a flood", {std::string(1000, 'x')}, 0},
    };
    // Each case uses a fresh connection and a reset counter so one case's answer cannot be counted
    // for the next.
    for (const Case& c : cases) {
        calls = 0;
        {
            // The socket lives only in this block; closing it ends the stream, so a request is
            // judged with nothing more to come, e.g. "present\nagain" fails because of the bytes
            // after the line end.
            UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            ASSERT_EQ(::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address.address), address.length), 0)
                << c.what;
            for (const std::string& piece : c.pieces) {
                ASSERT_EQ(::send(socket.Get(), piece.data(), piece.size(), MSG_NOSIGNAL),
                          static_cast<ssize_t>(piece.size()));
                // Pumping between pieces makes the holder read each piece separately, so "pre",
                // "sent", "\n" tests that it joins partial reads into one line.
                PumpFor(std::chrono::milliseconds(20));
            }
        }
        // After the close, time for the holder to read the end of the stream and answer.
        PumpFor(std::chrono::milliseconds(50));
        EXPECT_EQ(calls, c.calls) << c.what;
    }

    // Anybody may connect to an abstract name; in the runtime folder the
    // folder's permissions keep other users out already.
    if (::geteuid() != 0 || InRuntimeFolder()) return;
    calls = 0;
    // The child, as the user nobody, sends a well-formed request; the holder must still refuse it
    // because the peer is another user.
    TOLV_EXPECT_CHILD_OK(RunInChild([&]() -> std::string {
        if (::setgid(testing::kNobody) != 0 || ::setuid(testing::kNobody) != 0) return "setuid failed";
        return SendComeForward(address) ? "" : "could not connect";
    }));
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(calls, 0) << "another user's request";
}

// Abstract names belong to a network namespace, and sandboxes start programs
// in namespaces of their own; the runtime folder is the same for all of them.
TEST_P(NamedObjects, ACopyInAnotherNetworkNamespaceMeetsTheHolderInTheRuntimeFolder)
{
    // unshare(CLONE_NEWNET) needs root.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a network namespace";
    const std::string name = UniqueName("sandboxed");
    auto holder = os.OpenNamedObject(name);
    ASSERT_FALSE(holder.alreadyExisted);
    int calls = 0;
    holder.object->AnswerCalls([&] { ++calls; });
    // Only the runtime folder crosses namespaces; on the abstract name the child must see no
    // holder and must not call.
    const bool meet = InRuntimeFolder();
    TOLV_EXPECT_CHILD_OK(RunInChild([&]() -> std::string {
        // Done in the child so the test process keeps its own network namespace.
        if (::unshare(CLONE_NEWNET) != 0) return "skip: no network namespace here";
        LinuxPlatform childOs;
        auto copy = childOs.OpenNamedObject(name);
        if (!copy.object) return "no object";
        if (copy.alreadyExisted != meet) return meet ? "the holder was not seen" : "the abstract name crossed";
        if (meet && !copy.object->CallHolder()) return "the holder could not be called";
        return "";
    }));
    // In the abstract case this expects no call; calls starts at 0, so the wait ends at once.
    EXPECT_TRUE(PumpUntil([&] { return calls == (meet ? 1 : 0); }));
}

TEST_P(NamedObjects, NamesOfOtherUsersAreTheirOwn)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const std::string name = UniqueName("per user");
    auto mine = os.OpenNamedObject(name);
    ASSERT_FALSE(mine.alreadyExisted);
    TOLV_EXPECT_CHILD_OK(RunInChild([&]() -> std::string {
        // The child is nobody; its copy under the same name must not see the holder owned by the
        // test's user.
        if (::setgid(testing::kNobody) != 0 || ::setuid(testing::kNobody) != 0) return "setuid failed";
        LinuxPlatform childOs;
        auto theirs = childOs.OpenNamedObject(name);
        if (!theirs.object) return "no object";
        return theirs.alreadyExisted ? "another user's copy counted" : "";
    }));
}

TEST_P(NamedObjects, DistinctNamesDoNotMeet)
{
    // With the "test-<pid>-" prefix this base is over 250 characters, more than an abstract
    // address can hold, so long names must still be told apart somehow.
    const std::string longBase = UniqueName(std::string(250, 'n'));
    struct Case {
        const char* what;
        std::string held;
        std::string asked;
        bool meet;
    } cases[] = {
        {"same name", UniqueName("a"), UniqueName("a"), true},
        {"letter case counts", UniqueName("World of Warcraft"), UniqueName("world of warcraft"), false},
        {"long names alike", longBase, longBase, true},
        {"long names differing at the end", longBase + "1", longBase + "2", false},
        {"long name and its cut form", longBase, longBase.substr(0, 80), false},
    };
    // held and the asked object go out of scope at the end of each iteration, so every case starts
    // with its names free.
    for (const Case& c : cases) {
        auto held = os.OpenNamedObject(c.held);
        ASSERT_FALSE(held.alreadyExisted) << c.what;
        // The cut form is 80 characters, the same as the long name's first 80, yet it must not
        // meet it.
        EXPECT_EQ(os.OpenNamedObject(c.asked).alreadyExisted, c.meet) << c.what;
    }
}

TEST_P(NamedObjects, EmptyNameNamesNothing)
{
    // An empty name guards nothing: each call gets an object of its own and neither sees the
    // other.
    auto first = os.OpenNamedObject("");
    auto second = os.OpenNamedObject("");
    ASSERT_NE(first.object, nullptr);
    ASSERT_NE(second.object, nullptr);
    EXPECT_FALSE(first.alreadyExisted);
    EXPECT_FALSE(second.alreadyExisted);
}

TEST(RuntimeFolderObject, FilesAreNamedAfterTheHashOfTheNameOnly)
{
    TempFolder temp;
    const std::string folder = temp.MakeFolder("runtime", 0700);
    ScopedRuntimeFolder variable(folder);
    LinuxPlatform os;
    // Names that look like paths, contain a NUL byte, or are too long must not shape the file
    // names; only the stem derived from them does.
    const std::string names[] = {"World of Warcraft",         "../../escape",       "a/b", "/absolute",
                                 std::string("nul\0byte", 8), std::string(300, 'T')};
    for (const std::string& name : names) {
        auto held = os.OpenNamedObject(name);
        ASSERT_NE(held.object, nullptr);
        std::vector<std::string> files;
        // Lists the folder after each open to check that no file other than the stem's lock and
        // socket appeared.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename());
        std::sort(files.begin(), files.end());
        const std::string stem = RuntimeFileStem(::getuid(), name);
        EXPECT_EQ(files, (std::vector<std::string>{stem + ".lock", stem + ".socket"})) << name;
        // The stem is "tolvendrik-", the uid, "-" and 32 more characters; for uid 1000 that is 12
        // + 4 + 32 = 48.
        EXPECT_EQ(stem.size(), std::string("tolvendrik--").size() + std::to_string(::getuid()).size() + 32) << name;
        // Only characters of the prefix, digits and lowercase hexadecimal letters appear.
        EXPECT_EQ(stem.find_first_not_of("tolvendrik-0123456789abcdef"), std::string::npos) << stem;
        EXPECT_EQ(ModeOfLock(folder + "/" + stem + ".lock"), 0600u) << name;
        held.object.reset();
        // The socket goes with its holder, but the lock file stays behind.
        EXPECT_FALSE(std::filesystem::exists(folder + "/" + stem + ".socket")) << "the holder takes its socket along";
        // Removing the leftover lock keeps the next name's listing down to its own two files.
        std::filesystem::remove(folder + "/" + stem + ".lock");
    }
    // The stem depends on both the uid and the exact letter case of the name.
    EXPECT_NE(RuntimeFileStem(1000, "World of Warcraft"), RuntimeFileStem(1001, "World of Warcraft"));
    EXPECT_NE(RuntimeFileStem(1000, "World of Warcraft"), RuntimeFileStem(1000, "world of warcraft"));
}

// A folder is used only if it is an existing, absolute folder owned by this user and not writable
// by group or others; 0755 still passes because others may only read.
TEST(RuntimeFolderObject, OnlyAFolderOfThisUserThatNobodyElseWritesIsUsed)
{
    TempFolder temp;
    struct Case {
        const char* what;
        std::string path;
        bool used;
    } cases[] = {
        {"private folder", temp.MakeFolder("private", 0700), true},
        {"readable by others", temp.MakeFolder("readable", 0755), true},
        {"writable by the group", temp.MakeFolder("group", 0770), false},
        {"writable by all", temp.MakeFolder("all", 01777), false},
        {"missing", temp / "missing", false},
        {"a file", temp.Write("file", "x"), false},
        {"relative", "runtime", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(OpenRuntimeFolder(c.path).Valid(), c.used) << c.what;

    // chown to another user needs root.
    if (::geteuid() != 0) return;
    const std::string theirs = temp.MakeFolder("theirs", 0700);
    ASSERT_EQ(::chown(theirs.c_str(), testing::kNobody, testing::kNobody), 0);
    EXPECT_FALSE(OpenRuntimeFolder(theirs).Valid()) << "another user's folder";
}

// Whatever keeps the lock file from being taken (a folder the user may not
// write to, or something else planted under its name), opening it neither
// blocks nor follows a link elsewhere, and the copies still meet: on the
// abstract name, which every copy of the user falls back to alike.
TEST(RuntimeFolderObject, WhenTheLockCannotBeTakenTheCopiesMeetOnTheAbstractName)
{
    // 0755 lets the user nobody pass through the temporary folder into the read-only case's
    // folder.
    TempFolder temp;
    ::chmod(temp.Path().c_str(), 0755);
    // The link case points here; the file must read "keep" at the end, showing that opening the
    // lock never wrote through the link.
    const std::string target = temp.Write("elsewhere", "keep");
    struct Case {
        const char* what;
        mode_t folderMode;
        std::function<void(const std::string&)> plant;
        bool asAnotherUser;  // root writes anywhere: a read-only folder needs a plain user
    } cases[] = {
        {"a FIFO", 0700, [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, false},
        {"a folder", 0700, [](const std::string& p) { ::mkdir(p.c_str(), 0700); }, false},
        {"a link to a file", 0700, [&](const std::string& p) { ::symlink(target.c_str(), p.c_str()); }, false},
        {"a read-only folder", 0500, [](const std::string&) {}, ::geteuid() == 0},
    };
    for (const Case& c : cases) {
        const std::string name = UniqueName(c.what);
        // Each case gets its own folder, named by its index in cases (0 to 3).
        const std::string folder = temp.MakeFolder(std::to_string(&c - cases), 0700);
        if (c.asAnotherUser) {
            ASSERT_EQ(::chown(folder.c_str(), testing::kNobody, testing::kNobody), 0);
        }
        // The stem includes the uid, so the planted lock must carry the uid of whoever will run
        // the copies.
        const uid_t user = c.asAnotherUser ? testing::kNobody : ::getuid();
        const std::string lock = folder + "/" + RuntimeFileStem(user, name) + ".lock";
        // Planted before chmod, so the planting still succeeds when the mode is then lowered.
        c.plant(lock);
        ::chmod(folder.c_str(), c.folderMode);
        // For the read-only case nothing is planted, lstat fails and the zeroed st_mode stays 0;
        // the check after the run then demands that still no lock file exists.
        struct stat planted {};
        ::lstat(lock.c_str(), &planted);

        // Run in a child so setuid and the environment change do not touch the test process.
        const std::string outcome = RunInChild([&]() -> std::string {
            if (c.asAnotherUser && (::setgid(testing::kNobody) != 0 || ::setuid(testing::kNobody) != 0))
                return "setuid failed";
            ScopedRuntimeFolder variable(folder);
            LinuxPlatform os;
            auto first = os.OpenNamedObject(name);
            if (!first.object || first.alreadyExisted) return "the first copy got no object of its own";
            int calls = 0;
            first.object->AnswerCalls([&] { ++calls; });
            auto second = os.OpenNamedObject(name);
            if (!second.object || !second.alreadyExisted) return "the second copy did not see the first";
            if (!second.object->CallHolder()) return "the first copy could not be called";
            if (!PumpUntil([&] { return calls == 1; })) return "the call did not arrive";
            first.object.reset();
            // After the first copy lets go, the abstract name it used must be free again.
            if (os.OpenNamedObject(name).alreadyExisted) return "the name stayed after the first copy";
            return "";
        });
        EXPECT_EQ(outcome, "") << c.what;
        struct stat after {};
        // Whatever was planted keeps its type and mode; a missing file on both sides compares 0
        // with 0.
        EXPECT_EQ(::lstat(lock.c_str(), &after) == 0 ? after.st_mode : 0, planted.st_mode) << c.what << " stays";
    }
    EXPECT_EQ(testing::ReadFile(target), "keep");
}

TEST(RuntimeFolderObject, ALongFolderPathStillCarriesTheCall)
{
    TempFolder temp;
    // Two levels of 60 characters, plus the temporary path, make the folder longer than sun_path.
    const std::string folder = temp.MakeFolder(std::string(60, 'a') + "/" + std::string(60, 'b'), 0700);
    // Guarantees the socket path cannot fit in a sockaddr_un, so the call must still arrive in
    // spite of the long folder.
    ASSERT_GT(folder.size(), sizeof(sockaddr_un::sun_path));
    ScopedRuntimeFolder variable(folder);
    LinuxPlatform os;
    const std::string name = UniqueName("long");
    auto holder = os.OpenNamedObject(name);
    ASSERT_FALSE(holder.alreadyExisted);
    int calls = 0;
    holder.object->AnswerCalls([&] { ++calls; });
    auto caller = os.OpenNamedObject(name);
    ASSERT_TRUE(caller.alreadyExisted);
    EXPECT_TRUE(caller.object->CallHolder());
    EXPECT_TRUE(PumpUntil([&] { return calls == 1; }));
}

// Another user who binds this user's abstract names (anybody may) holds up
// no copy: a name counts as taken only by a socket of this user.
class Squatter {
public:
    // Binds the abstract addresses `alternatives` of `name` of this user, as
    // the user nobody, listening or not.
    Squatter(const std::string& name, std::vector<unsigned> alternatives, bool listening)
    {
        // The pipe tells the constructor whether every bind succeeded before the test relies on
        // the squatted names.
        int ready[2];
        if (::pipe(ready) != 0) return;
        // Taken before fork and setuid, since the addresses to squat are those of the test's user,
        // not of nobody.
        const uid_t victim = ::getuid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            std::vector<UniqueFd> held;
            // A failed drop to nobody marks the squatter not ready, though it still binds.
            char ok = ::setgid(testing::kNobody) == 0 && ::setuid(testing::kNobody) == 0 ? 'y' : 'n';
            for (unsigned alternative : alternatives) {
                UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
                const UnixAddress address = MakeAbstractAddress(AbstractSocketAddress(victim, name, alternative));
                // Any failed bind, or failed listen when listening is asked, marks the whole
                // squatter not ready.
                if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0 ||
                    (listening && ::listen(socket.Get(), 1) != 0))
                    ok = 'n';
                // Keeping each socket open holds its address until the child is killed.
                held.push_back(std::move(socket));
            }
            if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char ok = 0;
        // Ready only if the fork worked and the child wrote 'y'; a failed pipe leaves pid_ at -1
        // and ready_ false.
        ready_ = pid_ > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 'y';
        ::close(ready[0]);
    }
    // Killing and reaping the child frees its addresses; pid_ is not positive when no child was
    // started.
    ~Squatter()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    bool Ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

TEST(AbstractSocketObject, NamesThatOtherUsersHoldDoNotStopACopy)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // Without a runtime folder every copy goes through the abstract addresses.
    ScopedRuntimeFolder noRuntimeFolder(std::nullopt);
    struct Case {
        const char* what;
        std::vector<unsigned> squatted;
        bool listening;
        bool copiesMeet;  // on a free alternative; else each copy runs unguarded
    } cases[] = {
        {"the name, listening", {0}, true, true},
        {"the name, bound only", {0}, false, true},
        {"the name and an alternative", {0, 1}, true, true},
        {"every alternative", {0, 1, 2, 3}, true, false},
    };
    // Ties the "every alternative" case, with its four numbers, to how many addresses a name has.
    static_assert(kAbstractAddressesPerName == 4);
    LinuxPlatform os;
    for (const Case& c : cases) {
        const std::string name = UniqueName(c.what);
        // The squatter is per iteration, killed at the end of it, so each case starts with no
        // squatted address.
        Squatter squatter(name, c.squatted, c.listening);
        ASSERT_TRUE(squatter.Ready()) << c.what;
        auto first = os.OpenNamedObject(name);
        ASSERT_NE(first.object, nullptr) << c.what;
        // A socket bound by another user, listening or not, must not be taken for a running copy.
        EXPECT_FALSE(first.alreadyExisted) << c.what << ": the squatter counted as a copy";
        int calls = 0;
        first.object->AnswerCalls([&] { ++calls; });
        auto second = os.OpenNamedObject(name);
        ASSERT_NE(second.object, nullptr) << c.what;
        EXPECT_EQ(second.alreadyExisted, c.copiesMeet) << c.what;
        // With all four addresses squatted the copies cannot meet, so there is no holder to call.
        if (!c.copiesMeet) continue;
        EXPECT_TRUE(second.object->CallHolder()) << c.what;
        EXPECT_TRUE(PumpUntil([&] { return calls == 1; })) << c.what;
    }
}

TEST(AbstractSocketAddress, FitsTheAddressAndKeepsShortNamesReadable)
{
    // Short names stay readable: prefix, uid, and the name itself.
    EXPECT_EQ(AbstractSocketAddress(1000, "World of Warcraft"), "tolvendrik-1000-World of Warcraft");
    EXPECT_NE(AbstractSocketAddress(1000, "World of Warcraft"), AbstractSocketAddress(1001, "World of Warcraft"));
    const std::string title300(300, 'T');
    // A ten-digit uid and a 300-character title give the widest input for the size limit.
    const std::string address = AbstractSocketAddress(4294967294u, title300);
    // An abstract address takes sun_path's 108 bytes less its leading NUL, so at most 107.
    EXPECT_LE(address.size(), 107u);
    // Even when cut, the address begins with the prefix, uid and the start of the title.
    EXPECT_EQ(address.rfind("tolvendrik-4294967294-TTTT", 0), 0u) << address;
    // An alternative number goes after the uid as ".2", keeping the rest of the address as before.
    EXPECT_EQ(AbstractSocketAddress(1000, "World of Warcraft", 2), "tolvendrik-1000.2-World of Warcraft");
    EXPECT_LE(AbstractSocketAddress(4294967294u, title300, 3).size(), 107u);
}

}  // namespace
}  // namespace platform::linux_os
