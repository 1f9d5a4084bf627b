// The probe with Winsock: a non-blocking connect and select() with the time
// left, as the GUI thread's message loop never waits on it.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

#include "platform/TcpProbe.h"
#include "platform/windows/WinText.h"

namespace platform {

namespace {

// Winsock is started once, for the rest of the process: the probe runs
// again every minute, and nothing needs it stopped before the program ends.
bool WinsockStarted()
{
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

bool ConnectWithin(const ADDRINFOW& address, ULONGLONG limit)
{
    const SOCKET socket = ::socket(address.ai_family, address.ai_socktype, address.ai_protocol);
    if (socket == INVALID_SOCKET) return false;
    u_long nonBlocking = 1;
    bool connected = false;
    if (::ioctlsocket(socket, FIONBIO, &nonBlocking) == 0) {
        if (::connect(socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0) {
            connected = true;
        } else if (::WSAGetLastError() == WSAEWOULDBLOCK) {
            // A refused connect shows in the exception set, an accepted one
            // in the write set.
            fd_set writable, failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(socket, &writable);
            FD_SET(socket, &failed);
            timeval wait{static_cast<long>(limit / 1000), static_cast<long>(limit % 1000) * 1000};
            if (::select(0, nullptr, &writable, &failed, &wait) > 0 && FD_ISSET(socket, &writable) &&
                !FD_ISSET(socket, &failed))
                connected = true;
        }
    }
    ::closesocket(socket);
    return connected;
}

}  // namespace

TcpProbeResult ProbeTcpConnection(const std::string& host, unsigned port, int timeoutMilliseconds)
{
    if (host.empty() || port == 0 || port > 65535 || !WinsockStarted()) return {};
    const ULONGLONG start = ::GetTickCount64();
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    ADDRINFOW* found = nullptr;
    const std::wstring name = windows::WideFromUtf8(host);
    const std::wstring service = std::to_wstring(port);
    if (::GetAddrInfoW(name.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) return {};
    TcpProbeResult result;
    const ULONGLONG limit = timeoutMilliseconds > 0 ? static_cast<ULONGLONG>(timeoutMilliseconds) : 0;
    for (const ADDRINFOW* address = found; address != nullptr; address = address->ai_next) {
        const ULONGLONG spent = ::GetTickCount64() - start;
        if (spent >= limit) break;
        const ULONGLONG connectStart = ::GetTickCount64();
        if (!ConnectWithin(*address, limit - spent)) continue;
        result.reachable = true;
        const ULONGLONG took = ::GetTickCount64() - connectStart;
        result.milliseconds = took > 0 ? static_cast<int>(took) : 1;
        break;
    }
    ::FreeAddrInfoW(found);
    return result;
}

}  // namespace platform
