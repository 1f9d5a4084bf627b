// The one request between copies of the launcher: "come forward", sent by a
// copy that found the single-instance name taken to the copy that holds it,
// over the holder's Unix stream socket.
//
// The caller connects, writes one line and closes. The holder takes the
// connections in its GUI thread's GLib main loop (the default main context,
// which the GTK message loop runs), never blocks on a caller, and acts only
// on a complete request from its own user: abstract sockets carry no
// permissions, so anybody on the machine could connect to one.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::linux_os {

// The request's bytes.
inline constexpr char kComeForwardRequest[] = "present\n";

// A socket address of the AF_UNIX family with its length: a path, or an
// abstract name (sun_path starting with a zero byte).
struct UnixAddress {
    sockaddr_un address{};
    socklen_t length = 0;
};

// The address of the path `path`; nothing when it does not fit sun_path.
bool MakePathAddress(const std::string& path, UnixAddress& out);
// The abstract address of `name` (without its leading zero byte).
UnixAddress MakeAbstractAddress(const std::string& name);

// Connects to `address` without waiting and sends the request. False when
// nobody listens there or the holder's queue is full.
bool SendComeForward(const UnixAddress& address);

// Answers the calls that reach a listening socket. The socket stays its
// owner's; it must be non-blocking and outlive the answerer.
class CallAnswerer {
public:
    CallAnswerer(int listeningSocket, std::function<void()> call);
    ~CallAnswerer();
    CallAnswerer(const CallAnswerer&) = delete;
    CallAnswerer& operator=(const CallAnswerer&) = delete;

private:
    struct Connection;
    friend struct CallAnswererEvents;

    void AcceptAll();
    // Reads what the caller sent; false once the connection is done with.
    bool ReadFrom(Connection& connection);
    void Drop(Connection& connection);

    int listening_;
    std::function<void()> call_;
    unsigned watch_ = 0;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace platform::linux_os
