// Whether a server answers on a TCP port: a connection opened with a time
// limit and closed at once, nothing sent. Blocking (a name lookup and the
// connect), so it runs off the GUI thread. Each system gives its own
// (platform/linux/TcpProbe.cpp, platform/windows/WinTcpProbe.cpp).
#pragma once

#include <string>

namespace platform {

struct TcpProbeResult {
    bool reachable = false;
    // The connect alone, from its start to the server's answer (the name
    // lookup before it is not counted); 0 when not reachable.
    int milliseconds = 0;
};

// Connects to `host` (a name, an IPv4 address or an IPv6 one without its
// brackets) at `port`, trying each address the name has in turn, and gives
// up once `timeoutMilliseconds` have passed in all.
TcpProbeResult ProbeTcpConnection(const std::string& host, unsigned port, int timeoutMilliseconds);

}  // namespace platform
