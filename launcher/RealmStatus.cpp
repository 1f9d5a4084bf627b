/*
 * Turns the realm list setting into a host and port, words a status for the strip, and runs
 * periodic reachability checks. RealmStatusCheck::Start runs one check at once and then one per
 * timer tick. Each check runs the connector on a worker thread and posts its result back to the
 * GUI thread through a shared Link. The destructor cuts that Link, so a check still running when
 * the window goes has its result dropped.
 */
#include "launcher/RealmStatus.h"

#include <utility>

namespace launcher {

RealmConnector SystemRealmConnector;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::optional<unsigned> PortOf(const std::string& text)
{
    // The length cap of five digits comes before stoul, so stoul cannot overflow; "99999" passes
    // this test and is then refused by the range check, as is "0".
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned port = static_cast<unsigned>(std::stoul(text));
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

}  // namespace

std::optional<RealmAddress> RealmAddressOf(const std::string& realmListURL)
{
    std::size_t begin = 0, end = realmListURL.size();
    while (begin < end && IsBlank(realmListURL[begin])) ++begin;
    while (end > begin && IsBlank(realmListURL[end - 1])) --end;
    // Blanks are trimmed from both ends before any parsing, so " host:3724\n" reads as
    // "host:3724".
    std::string text = realmListURL.substr(begin, end - begin);
    // Admins sometimes paste the server's web address.
    if (const auto scheme = text.find("://"); scheme != std::string::npos) text.erase(0, scheme + 3);
    if (const auto path = text.find_first_of("/?#"); path != std::string::npos) text.erase(path);

    RealmAddress address;
    // Bracketed IPv6: "[::1]:3725" gives host "::1" and port 3725, and "[::1]" keeps the default
    // port. Anything after the bracket other than ':' refuses the whole address, and "[]" is
    // refused below because its host is empty.
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos) return std::nullopt;
        address.host = text.substr(1, close - 1);
        const std::string rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            const auto port = PortOf(rest.substr(1));
            if (!port) return std::nullopt;
            address.port = *port;
        }
    } else if (text.find(':') != text.rfind(':')) {
        // Several colons without brackets: an IPv6 address alone.
        address.host = text;
    } else if (const auto colon = text.find(':'); colon != std::string::npos) {
        // "host:" sends an empty text to PortOf, which refuses it, so the whole address is refused
        // rather than falling back to the default port.
        address.host = text.substr(0, colon);
        const auto port = PortOf(text.substr(colon + 1));
        if (!port) return std::nullopt;
        address.port = *port;
    } else {
        address.host = text;
    }
    // Blank input, or text such as ":3724", leaves no host.
    if (address.host.empty()) return std::nullopt;
    return address;
}

std::string RealmStatusLine(const RealmStatus& status)
{
    switch (status.kind) {
    case RealmStatus::Kind::Online: return "Realm online (" + std::to_string(status.milliseconds) + " ms)";
    case RealmStatus::Kind::Unreachable: return "Realm unreachable";
    case RealmStatus::Kind::Hidden: break;
    }
    return {};
}

RealmStatusCheck::RealmStatusCheck(RealmWindow& window, platform::WindowSystem& windowSystem)
    : window_(window), windowSystem_(windowSystem)
{
}

RealmStatusCheck::~RealmStatusCheck()
{
    timer_.reset();
    // Start never ran (or returned early), so there is no link to cut.
    if (!link_) return;
    // Clearing owner drops a result already posted to the GUI thread; clearing open stops a worker
    // that has not yet posted from posting at all.
    link_->owner = nullptr;
    link_->open = false;
}

void RealmStatusCheck::Start(const RealmAddress& address, RealmConnector connector)
{
    // A second Start is ignored, and an empty connector means no check is ever made.
    if (link_ || !connector) return;
    connector_ = std::move(connector);
    link_ = std::make_shared<Link>();
    link_->owner = this;
    address_ = address;
    CheckNow();
    timer_ = windowSystem_.StartTimer(kIntervalMilliseconds, [this] { CheckNow(); });
}

void RealmStatusCheck::CheckNow()
{
    // A tick that comes while a check is still running starts none, so at most one probe is ever
    // in flight.
    if (checking_) return;
    checking_ = true;
    windowSystem_.StartWorker(
        [link = link_, connector = connector_, address = address_, &windowSystem = windowSystem_] {
            const platform::TcpProbeResult result = connector(address.host, address.port, kTimeoutMilliseconds);
            if (!link->open) return;
            windowSystem.RunOnGuiThread([link, result] {
                if (link->owner) link->owner->Finished(result);
            });
        });
}

void RealmStatusCheck::Finished(const platform::TcpProbeResult& result)
{
    checking_ = false;
    RealmStatus status;
    // Milliseconds are zeroed when the host is unreachable, so two unreachable results compare
    // equal and the window is not redrawn; an online result of 42 ms followed by 43 ms differs and
    // is shown again.
    status.kind = result.reachable ? RealmStatus::Kind::Online : RealmStatus::Kind::Unreachable;
    status.milliseconds = result.reachable ? result.milliseconds : 0;
    if (status == status_) return;
    status_ = status;
    window_.ShowRealmStatus(status_);
}

}  // namespace launcher
