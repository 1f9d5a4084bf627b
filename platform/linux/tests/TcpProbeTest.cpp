// The realm check's connect: a listening loopback port answers, a closed one
// refuses at once, and a black hole (a network namespace of the test's own
// whose loopback swallows a documentation network's packets) gives no
// answer, which the probe gives up on at its limit.
#include "platform/TcpProbe.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

int ElapsedMs(Clock::time_point start)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A socket bound to a free loopback port; listening when asked.
struct LoopbackPort {
    explicit LoopbackPort(bool listening)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0) return;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        if (listening) ::listen(fd, 4);
    }
    ~LoopbackPort() { ::close(fd); }
    int fd = -1;
    unsigned port = 0;
};

TEST(TcpProbe, AListeningLoopbackPortIsReachableAndTimed)
{
    LoopbackPort server(true);
    ASSERT_NE(server.port, 0u);
    for (const char* host : {"127.0.0.1", "localhost"}) {
        const TcpProbeResult result = ProbeTcpConnection(host, server.port, 3000);
        EXPECT_TRUE(result.reachable) << host;
        EXPECT_GE(result.milliseconds, 1) << host << ": a time is always shown";
        EXPECT_LT(result.milliseconds, 3000) << host;
    }
}

TEST(TcpProbe, AClosedPortAnUnknownHostAndNoAddressAreUnreachable)
{
    // Bound but not listening: the kernel refuses the connection.
    LoopbackPort closed(false);
    const struct {
        const char* host;
        unsigned port;
    } cases[] = {
        {"127.0.0.1", closed.port},
        {"realm.invalid", 3724},  // a name that never resolves (RFC 6761)
        {"", 3724},
        {"127.0.0.1", 0},
        {"127.0.0.1", 70000},
    };
    for (const auto& c : cases) {
        const Clock::time_point start = Clock::now();
        const TcpProbeResult result = ProbeTcpConnection(c.host, c.port, 3000);
        EXPECT_FALSE(result.reachable) << c.host << ":" << c.port;
        EXPECT_EQ(result.milliseconds, 0);
        EXPECT_LT(ElapsedMs(start), 3000) << c.host << ":" << c.port << " is known at once, not at the limit";
    }
}

// The probe run in a child inside a network namespace of its own, where the
// loopback is up and 198.51.100.0/24 (TEST-NET-2) is routed into it: a
// connect there sends its SYN to the namespace's own loopback, which drops
// it (the address is nobody's), so no answer ever comes. Nothing leaves the
// namespace. The child reports how it went through its exit code: 0 no
// answer within the limit's bounds, 1 an answer or a wrong time, 77 the
// kernel refused the namespace.
std::optional<int> ProbeBlackHole(int limitMs)
{
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        if (::unshare(CLONE_NEWNET) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) ::_exit(77);
        if (std::system("ip link set lo up && ip route add 198.51.100.0/24 dev lo") != 0) ::_exit(77);
        const Clock::time_point start = Clock::now();
        const TcpProbeResult result = ProbeTcpConnection("198.51.100.7", 3724, limitMs);
        const int took = ElapsedMs(start);
        ::_exit(!result.reachable && took >= limitMs - 50 && took <= limitMs + 500 ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

TEST(TcpProbe, ABlackHoledHostIsUnreachableAtTheLimit)
{
    const std::optional<int> outcome = ProbeBlackHole(3000);
    ASSERT_TRUE(outcome);
    if (*outcome == 77) GTEST_SKIP() << "the kernel refuses a network namespace here (unshare); no black hole to test";
    EXPECT_EQ(*outcome, 0) << "no answer, given up after 3 s and not much later";
}

}  // namespace
}  // namespace platform
