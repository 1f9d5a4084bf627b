// The realm check's connect through Winsock: a listening loopback port
// answers, a closed one refuses at once. (The black hole is tested on
// Linux, in a network namespace of the test's own.)
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/TcpProbe.h"

namespace {

// A socket bound to a free loopback port; listening when asked.
struct LoopbackPort {
    explicit LoopbackPort(bool listening)
    {
        WSADATA data{};
        ::WSAStartup(MAKEWORD(2, 2), &data);
        socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (::bind(socket, reinterpret_cast<sockaddr*>(&address), size) != 0) return;
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        if (listening) ::listen(socket, 4);
    }
    ~LoopbackPort()
    {
        ::closesocket(socket);
        ::WSACleanup();
    }
    SOCKET socket = INVALID_SOCKET;
    unsigned port = 0;
};

TEST(WinTcpProbe, AListeningLoopbackPortIsReachableAndTimed)
{
    LoopbackPort server(true);
    ASSERT_NE(server.port, 0u);
    const platform::TcpProbeResult result = platform::ProbeTcpConnection("127.0.0.1", server.port, 3000);
    EXPECT_TRUE(result.reachable);
    EXPECT_GE(result.milliseconds, 1);
    EXPECT_LT(result.milliseconds, 3000);
}

TEST(WinTcpProbe, AClosedPortAndNoAddressAreUnreachable)
{
    unsigned closedPort = 0;
    {
        LoopbackPort closed(false);
        closedPort = closed.port;
    }
    const struct {
        const char* host;
        unsigned port;
    } cases[] = {{"127.0.0.1", closedPort}, {"", 3724}, {"127.0.0.1", 0}, {"127.0.0.1", 70000}};
    for (const auto& c : cases) {
        const ULONGLONG start = ::GetTickCount64();
        const platform::TcpProbeResult result = platform::ProbeTcpConnection(c.host, c.port, 3000);
        EXPECT_FALSE(result.reachable) << c.host << ":" << c.port;
        EXPECT_LT(::GetTickCount64() - start, 3000u) << c.host << ":" << c.port << " is known before the limit";
    }
}

}  // namespace
