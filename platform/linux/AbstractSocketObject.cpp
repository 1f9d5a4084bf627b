#include "platform/linux/AbstractSocketObject.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/linux/UniqueFd.h"

namespace platform::linux_os {

namespace {

// sun_path less the zero byte that marks the address as abstract.
constexpr std::size_t kMaxAbstractLength = sizeof(sockaddr_un::sun_path) - 1;

class SocketHolder : public NamedObject {
public:
    explicit SocketHolder(UniqueFd socket) : socket_(std::move(socket)) {}

private:
    UniqueFd socket_;
};

std::uint64_t Fnv1a(const std::string& text, std::uint64_t basis)
{
    std::uint64_t hash = basis;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string HashText(const std::string& name)
{
    char hex[33];
    std::snprintf(hex, sizeof hex, "%016llx%016llx",
                  static_cast<unsigned long long>(Fnv1a(name, 0xcbf29ce484222325ULL)),
                  static_cast<unsigned long long>(Fnv1a(name, 0x84222325cbf29ce4ULL)));
    return hex;
}

}  // namespace

std::string AbstractSocketAddress(uid_t uid, const std::string& name)
{
    const std::string prefix = "tolvendrik-" + std::to_string(uid) + "-";
    if (prefix.size() + name.size() <= kMaxAbstractLength) return prefix + name;
    const std::string hash = "#" + HashText(name);
    return prefix + name.substr(0, kMaxAbstractLength - prefix.size() - hash.size()) + hash;
}

NamedObjectResult OpenAbstractSocketObject(const std::string& name)
{
    NamedObjectResult result;
    if (name.empty()) {
        result.object = std::make_unique<SocketHolder>(UniqueFd());
        return result;
    }
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.Valid()) return result;

    const std::string address = AbstractSocketAddress(::getuid(), name);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, address.data(), address.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + address.size());
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&addr), length) == 0) {
        result.object = std::make_unique<SocketHolder>(std::move(socket));
        return result;
    }
    if (errno != EADDRINUSE) return result;
    result.alreadyExisted = true;
    result.object = std::make_unique<SocketHolder>(UniqueFd());
    return result;
}

}  // namespace platform::linux_os
