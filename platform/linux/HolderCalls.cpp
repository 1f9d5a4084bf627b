#include "platform/linux/HolderCalls.h"

#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/common/CallbackGuard.h"
#include "platform/linux/UniqueFd.h"

namespace platform::linux_os {

namespace {

// A caller says its few bytes at once. A connection that says more, or one
// beyond this many waiting at the same time, is not a copy of the launcher:
// it is dropped rather than let to tie up the holder's descriptors.
constexpr std::size_t kMaxRequestBytes = 64;
constexpr std::size_t kMaxOpenConnections = 8;

bool FromThisUser(int socket)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

}  // namespace

bool MakePathAddress(const std::string& path, UnixAddress& out)
{
    out = {};
    if (path.empty() || path.size() >= sizeof out.address.sun_path) return false;
    out.address.sun_family = AF_UNIX;
    std::memcpy(out.address.sun_path, path.data(), path.size());
    out.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

UnixAddress MakeAbstractAddress(const std::string& name)
{
    UnixAddress out;
    out.address.sun_family = AF_UNIX;
    const std::size_t length = std::min(name.size(), sizeof out.address.sun_path - 1);
    std::memcpy(out.address.sun_path + 1, name.data(), length);
    out.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    return out;
}

bool SendComeForward(const UnixAddress& address)
{
    // Without waiting: a holder that is stuck, or whose queue is full, must
    // not hold up this copy's end.
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.Valid()) return false;
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0) return false;
    const std::size_t length = sizeof kComeForwardRequest - 1;
    return ::send(socket.Get(), kComeForwardRequest, length, MSG_NOSIGNAL) == static_cast<ssize_t>(length);
}

struct CallAnswerer::Connection {
    CallAnswerer* owner = nullptr;
    UniqueFd socket;
    std::string received;
    bool complete = false;
    guint watch = 0;
};

// GLib's callbacks, kept out of the header with GLib's types.
struct CallAnswererEvents {
    static gboolean OnListening(gint, GIOCondition, gpointer self)
    {
        auto* answerer = static_cast<CallAnswerer*>(self);
        bool listen = true;
        CallbackGuard::Run([&] {
            answerer->AcceptAll();
            listen = answerer->watch_ != 0;
        });
        return listen ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }

    static gboolean OnConnection(gint, GIOCondition, gpointer data)
    {
        auto* connection = static_cast<CallAnswerer::Connection*>(data);
        CallAnswerer* answerer = connection->owner;
        bool more = false;
        CallbackGuard::Run([&] { more = answerer->ReadFrom(*connection); });
        if (more) return G_SOURCE_CONTINUE;
        const bool called = connection->complete;
        // Returning REMOVE takes the watch away; the connection goes first,
        // so that the call itself finds everything in order.
        connection->watch = 0;
        answerer->Drop(*connection);
        if (called) {
            const std::function<void()> call = answerer->call_;
            CallbackGuard::Run([&] { call(); });
        }
        return G_SOURCE_REMOVE;
    }
};

CallAnswerer::CallAnswerer(int listeningSocket, std::function<void()> call)
    : listening_(listeningSocket), call_(std::move(call))
{
    watch_ = g_unix_fd_add(listening_, G_IO_IN, CallAnswererEvents::OnListening, this);
}

CallAnswerer::~CallAnswerer()
{
    if (watch_ != 0) g_source_remove(watch_);
    for (auto& connection : connections_)
        if (connection->watch != 0) g_source_remove(connection->watch);
}

void CallAnswerer::AcceptAll()
{
    for (;;) {
        const int accepted = ::accept4(listening_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (accepted < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // Out of descriptors or worse: the socket would stay readable
            // and spin the loop. Bringing the window forward is a courtesy;
            // stop offering it rather than burn the processor.
            watch_ = 0;
            return;
        }
        UniqueFd socket(accepted);
        if (!FromThisUser(socket.Get()) || connections_.size() >= kMaxOpenConnections) continue;
        auto connection = std::make_unique<Connection>();
        connection->owner = this;
        connection->socket = std::move(socket);
        connection->watch = g_unix_fd_add(connection->socket.Get(),
                                          static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                          CallAnswererEvents::OnConnection, connection.get());
        connections_.push_back(std::move(connection));
    }
}

bool CallAnswerer::ReadFrom(Connection& connection)
{
    const std::string request = kComeForwardRequest;
    char buffer[kMaxRequestBytes];
    for (;;) {
        const ssize_t n = ::read(connection.socket.Get(), buffer, sizeof buffer);
        if (n > 0) {
            connection.received.append(buffer, static_cast<std::size_t>(n));
            if (connection.received.size() > kMaxRequestBytes) return false;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The whole request is there (the caller may not have closed yet),
        // or the caller has gone: done either way.
        connection.complete = connection.received == request;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !connection.complete)
            return request.compare(0, connection.received.size(), connection.received) == 0;
        return false;
    }
}

void CallAnswerer::Drop(Connection& connection)
{
    if (connection.watch != 0) g_source_remove(connection.watch);
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (it->get() == &connection) {
            connections_.erase(it);
            return;
        }
    }
}

}  // namespace platform::linux_os
