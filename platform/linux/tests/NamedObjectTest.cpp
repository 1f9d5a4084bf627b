// The named object that marks a running copy of the launcher: created by the
// first holder, seen by later ones, gone with its creator however it ended.
#include "platform/linux/AbstractSocketObject.h"

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/tests/LinuxTestSupport.h"

namespace platform::linux_os {
namespace {

using testing::RunInChild;

// Names private to this test run, so that parallel runs and a launcher that
// happens to be running do not meet.
std::string UniqueName(const std::string& base) { return "test-" + std::to_string(::getpid()) + "-" + base; }

class NamedObjects : public ::testing::Test {
protected:
    LinuxPlatform os;
};

TEST_F(NamedObjects, FirstCreatesSecondFindsAndTheNameGoesWithTheCreator)
{
    const std::string name = UniqueName("World of Warcraft");
    auto first = os.OpenNamedObject(name);
    ASSERT_NE(first.object, nullptr);
    EXPECT_FALSE(first.alreadyExisted);

    auto second = os.OpenNamedObject(name);
    ASSERT_NE(second.object, nullptr) << "the second holder gets an object too";
    EXPECT_TRUE(second.alreadyExisted);

    first.object.reset();
    auto third = os.OpenNamedObject(name);
    ASSERT_NE(third.object, nullptr);
    EXPECT_FALSE(third.alreadyExisted) << "free again once its creator let go";
}

TEST_F(NamedObjects, NameOfAKilledHolderIsFreeAgain)
{
    const std::string name = UniqueName("killed");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        LinuxPlatform childOs;
        auto held = childOs.OpenNamedObject(name);
        const char ok = held.object && !held.alreadyExisted ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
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
    auto after = os.OpenNamedObject(name);
    ASSERT_NE(after.object, nullptr);
    EXPECT_FALSE(after.alreadyExisted);
}

TEST_F(NamedObjects, NamesOfOtherUsersAreTheirOwn)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const std::string name = UniqueName("per user");
    auto mine = os.OpenNamedObject(name);
    ASSERT_FALSE(mine.alreadyExisted);
    TOLV_EXPECT_CHILD_OK(RunInChild([&]() -> std::string {
        if (::setgid(testing::kNobody) != 0 || ::setuid(testing::kNobody) != 0) return "setuid failed";
        LinuxPlatform childOs;
        auto theirs = childOs.OpenNamedObject(name);
        if (!theirs.object) return "no object";
        return theirs.alreadyExisted ? "another user's copy counted" : "";
    }));
}

TEST_F(NamedObjects, DistinctNamesDoNotMeet)
{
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
    for (const Case& c : cases) {
        auto held = os.OpenNamedObject(c.held);
        ASSERT_FALSE(held.alreadyExisted) << c.what;
        EXPECT_EQ(os.OpenNamedObject(c.asked).alreadyExisted, c.meet) << c.what;
    }
}

TEST_F(NamedObjects, EmptyNameNamesNothing)
{
    auto first = os.OpenNamedObject("");
    auto second = os.OpenNamedObject("");
    ASSERT_NE(first.object, nullptr);
    ASSERT_NE(second.object, nullptr);
    EXPECT_FALSE(first.alreadyExisted);
    EXPECT_FALSE(second.alreadyExisted);
}

TEST(AbstractSocketAddress, FitsTheAddressAndKeepsShortNamesReadable)
{
    EXPECT_EQ(AbstractSocketAddress(1000, "World of Warcraft"), "tolvendrik-1000-World of Warcraft");
    EXPECT_NE(AbstractSocketAddress(1000, "World of Warcraft"), AbstractSocketAddress(1001, "World of Warcraft"));
    const std::string title300(300, 'T');
    const std::string address = AbstractSocketAddress(4294967294u, title300);
    EXPECT_LE(address.size(), 107u);
    EXPECT_EQ(address.rfind("tolvendrik-4294967294-TTTT", 0), 0u) << address;
}

}  // namespace
}  // namespace platform::linux_os
