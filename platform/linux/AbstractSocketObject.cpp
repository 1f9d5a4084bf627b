#include "platform/linux/AbstractSocketObject.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "platform/linux/HandoverGuard.h"
#include "platform/linux/HolderCalls.h"
#include "platform/linux/UniqueFd.h"

namespace platform::linux_os {

namespace {

// sun_path less the zero byte that marks the address as abstract.
constexpr std::size_t kMaxAbstractLength = sizeof(sockaddr_un::sun_path) - 1;

// The copy that bound the name: its socket listens for the calls of later
// copies.
class SocketHolder : public NamedObject {
public:
    explicit SocketHolder(UniqueFd socket) : socket_(std::move(socket))
    {
        if (socket_.Valid()) SetGuardDescriptor(socket_.Get());
    }
    ~SocketHolder() override { ClearGuardDescriptor(socket_.Get()); }

    void AnswerCalls(std::function<void()> call) override
    {
        answerer_.reset();
        if (socket_.Valid()) answerer_ = std::make_unique<CallAnswerer>(socket_.Get(), std::move(call));
    }

private:
    UniqueFd socket_;
    std::unique_ptr<CallAnswerer> answerer_;
};

// A copy that found the name bound holds nothing but knows where to call.
class SocketCaller : public NamedObject {
public:
    explicit SocketCaller(UnixAddress holder) : holder_(holder) {}
    bool CallHolder() override { return SendComeForward(holder_); }

private:
    UnixAddress holder_;
};

// Whether the socket bound to `address` is this user's. Its credentials come
// with a connection (those of the process that made it listen). A copy of
// the launcher binds and listens at once; a socket that refuses for a while
// longer (bound, not listening, or its queue full) is no copy of this user's
// to wait for. The pauses double, about 60 ms in all: a holder descheduled
// between its bind and its listen is usually caught, and a squatter that
// never listens costs little.
bool HeldByThisUser(const UnixAddress& address)
{
    constexpr int kLooks = 7;
    auto pause = std::chrono::milliseconds(1);
    for (int look = 0; look < kLooks; ++look) {
        if (look > 0) {
            std::this_thread::sleep_for(pause);
            pause *= 2;
        }
        UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!socket.Valid()) return false;
        if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address.address), address.length) == 0) {
            ucred peer{};
            socklen_t length = sizeof peer;
            return ::getsockopt(socket.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
        }
        if (errno != ECONNREFUSED && errno != EAGAIN && errno != EINTR) return false;
    }
    return false;
}

std::uint64_t Fnv1a(const std::string& text, std::uint64_t basis)
{
    std::uint64_t hash = basis;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace

std::string NameHash(const std::string& name)
{
    char hex[33];
    std::snprintf(hex, sizeof hex, "%016llx%016llx",
                  static_cast<unsigned long long>(Fnv1a(name, 0xcbf29ce484222325ULL)),
                  static_cast<unsigned long long>(Fnv1a(name, 0x84222325cbf29ce4ULL)));
    return hex;
}

std::string AbstractSocketAddress(uid_t uid, const std::string& name, unsigned alternative)
{
    std::string prefix = "tolvendrik-" + std::to_string(uid);
    if (alternative > 0) prefix += "." + std::to_string(alternative);
    prefix += "-";
    if (prefix.size() + name.size() <= kMaxAbstractLength) return prefix + name;
    const std::string hash = "#" + NameHash(name);
    return prefix + name.substr(0, kMaxAbstractLength - prefix.size() - hash.size()) + hash;
}

NamedObjectResult OpenAbstractSocketObject(const std::string& name)
{
    NamedObjectResult result;
    if (name.empty()) {
        result.object = std::make_unique<SocketHolder>(UniqueFd());
        return result;
    }
    // Every copy of this user tries the addresses in the same order, so two
    // of them still meet on the first one that nobody else holds.
    for (unsigned alternative = 0; alternative < kAbstractAddressesPerName; ++alternative) {
        UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!socket.Valid()) return result;
        const UnixAddress address = MakeAbstractAddress(AbstractSocketAddress(::getuid(), name, alternative));
        if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address.address), address.length) == 0) {
            // Only the calls need the queue; the name is held by the bind
            // alone. Listening at once also shows later copies whose it is.
            ::listen(socket.Get(), 8);
            result.object = std::make_unique<SocketHolder>(std::move(socket));
            return result;
        }
        if (errno != EADDRINUSE) return result;
        if (HeldByThisUser(address)) {
            result.alreadyExisted = true;
            result.object = std::make_unique<SocketCaller>(address);
            return result;
        }
    }
    // Others hold every address: running unguarded beats not running.
    result.object = std::make_unique<SocketHolder>(UniqueFd());
    return result;
}

NamedObjectResult AdoptAbstractSocketObject(UniqueFd socket, const std::string& name)
{
    NamedObjectResult result;
    sockaddr_un bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0 || bound.sun_family != AF_UNIX ||
        length <= offsetof(sockaddr_un, sun_path) + 1 || bound.sun_path[0] != '\0')
        return result;
    const std::string address(bound.sun_path + 1, length - offsetof(sockaddr_un, sun_path) - 1);
    for (unsigned alternative = 0; alternative < kAbstractAddressesPerName; ++alternative) {
        if (address != AbstractSocketAddress(::getuid(), name, alternative)) continue;
        result.object = std::make_unique<SocketHolder>(std::move(socket));
        return result;
    }
    return result;
}

}  // namespace platform::linux_os
