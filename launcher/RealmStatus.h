// Whether the realm is up, for the strip at the bottom of the window: a TCP
// connection to the realm list host, opened on a worker with a time limit
// and closed at once, at start and then once a minute. It only informs:
// Play never waits for it, whatever it finds.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/TcpProbe.h"
#include "platform/WindowSystem.h"

namespace launcher {

// The port the game client connects to when the realm list names none.
constexpr unsigned kDefaultRealmPort = 3724;

struct RealmAddress {
    std::string host;
    unsigned port = kDefaultRealmPort;
    bool operator==(const RealmAddress&) const = default;
};

// The realm list host as the client reads `RealmListURL`: "host",
// "host:port", "[v6 address]:port" or a bare IPv6 address; blanks around it
// are dropped, and an address written with a scheme or a path
// ("http://host:port/...") gives its host and port. Nothing when no host is
// left or the port is not a number from 1 to 65535.
std::optional<RealmAddress> RealmAddressOf(const std::string& realmListURL);

// What the strip shows at its right end.
struct RealmStatus {
    enum class Kind {
        Hidden,       // switched off, no host, or the first check still runs
        Online,       // the host accepted a connection, in `milliseconds`
        Unreachable,  // refused, no answer within the limit, or no such host
    };
    Kind kind = Kind::Hidden;
    int milliseconds = 0;
    bool operator==(const RealmStatus&) const = default;
};

// "Realm online (42 ms)", "Realm unreachable", or "" while hidden.
std::string RealmStatusLine(const RealmStatus& status);

class RealmWindow {
public:
    virtual ~RealmWindow() = default;
    virtual void ShowRealmStatus(const RealmStatus& status) = 0;
};

// Blocking, on the worker: platform::ProbeTcpConnection, or a test's own.
using RealmConnector =
    std::function<platform::TcpProbeResult(const std::string& host, unsigned port, int timeoutMilliseconds)>;

// The system's connector, set by the program's entry; empty (no check at
// all) in a program that sets none.
extern RealmConnector SystemRealmConnector;

class RealmStatusCheck {
public:
    static constexpr int kTimeoutMilliseconds = 3000;
    static constexpr unsigned kIntervalMilliseconds = 60000;

    RealmStatusCheck(RealmWindow& window, platform::WindowSystem& windowSystem);
    // A check still on its worker is left to end on its own; its result is
    // dropped.
    ~RealmStatusCheck();
    RealmStatusCheck(const RealmStatusCheck&) = delete;
    RealmStatusCheck& operator=(const RealmStatusCheck&) = delete;

    // Checks `address` with `connector` now, then once a minute until the
    // check is destroyed; once per window. A tick that finds the last check
    // still running starts none.
    void Start(const RealmAddress& address, RealmConnector connector);
    bool Checking() const { return checking_; }
    const RealmStatus& Status() const { return status_; }

private:
    struct Link {
        RealmStatusCheck* owner = nullptr;
        std::atomic<bool> open = true;
    };

    void CheckNow();
    void Finished(const platform::TcpProbeResult& result);

    RealmWindow& window_;
    platform::WindowSystem& windowSystem_;
    RealmConnector connector_;
    std::shared_ptr<Link> link_;
    std::unique_ptr<platform::Timer> timer_;
    RealmAddress address_;
    bool checking_ = false;
    RealmStatus status_;
};

}  // namespace launcher
