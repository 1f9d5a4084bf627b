/*
 * Checks whether a TCP server at a host and port accepts a connection within a time limit, and how
 * long the accept took. ProbeTcpConnection resolves the host for any address family and tries each
 * address in turn with ConnectWithin. All attempts share one deadline measured from the start, and
 * the first address that accepts ends the search. An empty host, a bad port or a failed lookup
 * gives the default result.
 */
#include "platform/TcpProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/linux/UniqueFd.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsSince(Clock::time_point start)
{
    // Whole milliseconds, truncated; the steady clock keeps a change of the wall clock from
    // shortening or stretching the wait.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// One address: a non-blocking connect, then a wait for its answer of at
// most `limit` milliseconds. True when the server accepted.
bool ConnectWithin(const addrinfo& address, int limit)
{
    linux_os::UniqueFd socket(
        ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol));
    if (!socket.Valid()) return false;
    // A connect can finish at once, as on loopback, with no wait needed.
    if (::connect(socket.Get(), address.ai_addr, address.ai_addrlen) == 0) return true;
    if (errno != EINPROGRESS) return false;
    pollfd waiting{socket.Get(), POLLOUT, 0};
    const Clock::time_point start = Clock::now();
    for (;;) {
        // Recomputed after each interruption, so retries on EINTR never extend the limit: with a
        // limit of 500 and 180 gone, the next poll waits at most 320.
        const int left = limit - MillisecondsSince(start);
        if (left <= 0) return false;
        const int ready = ::poll(&waiting, 1, left);
        if (ready > 0) break;
        if (ready == 0) return false;
        if (errno != EINTR) return false;
    }
    int error = 0;
    socklen_t size = sizeof error;
    // POLLOUT only says the attempt ended; SO_ERROR tells whether it was accepted or refused.
    if (::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return false;
    return error == 0;
}

}  // namespace

TcpProbeResult ProbeTcpConnection(const std::string& host, unsigned port, int timeoutMilliseconds)
{
    if (host.empty() || port == 0 || port > 65535) return {};
    const Clock::time_point start = Clock::now();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is passed as digits, so no service name is looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) return {};
    TcpProbeResult result;
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        // Each later address gets only what earlier attempts left of the whole timeout.
        const int left = timeoutMilliseconds - MillisecondsSince(start);
        if (left <= 0) break;
        const Clock::time_point connectStart = Clock::now();
        if (!ConnectWithin(*address, left)) continue;
        result.reachable = true;
        // A loopback answer comes within the millisecond; "0 ms" would read
        // as no answer at all.
        const int took = MillisecondsSince(connectStart);
        result.milliseconds = took > 0 ? took : 1;
        break;
    }
    ::freeaddrinfo(found);
    return result;
}

}  // namespace platform
