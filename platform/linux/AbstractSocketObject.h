// The named object that marks a running copy: a Unix socket bound to a name
// in the abstract namespace.
//
// Binding is an atomic create-or-open: exactly one socket can hold a name,
// and a second bind fails with EADDRINUSE. The kernel drops the name with the
// last descriptor of the socket, also when its process is killed, so a crash
// never leaves a stale lock behind (as a lock file would).
//
// Abstract names carry no owner and no permissions: any local user can bind
// the name meant for another and so hold that user's launcher off for good.
// A name found taken therefore counts as a running copy only when the socket
// behind it belongs to this user (its credentials, read on a connection); a
// name held by anybody else is passed over for the next of a few
// alternatives, on which this user's copies still meet each other.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/Platform.h"
#include "platform/linux/UniqueFd.h"

namespace platform::linux_os {

// The abstract address (without its leading zero byte) for `name` of the
// user `uid`: "tolvendrik-<uid>-<name>", and for the alternative number
// `alternative` past the first "tolvendrik-<uid>.<alternative>-<name>". The
// user's number keeps the copies of different users apart, as sessions do on
// Windows. A name that would not fit the 107 bytes of an abstract address
// keeps its beginning and gets a 128-bit hash of the whole name in place of
// its end.
std::string AbstractSocketAddress(uid_t uid, const std::string& name, unsigned alternative = 0);

// How many addresses a name has: the first and its alternatives. When
// other users hold every one, this copy runs unguarded rather than not at
// all.
inline constexpr unsigned kAbstractAddressesPerName = 4;

// A 128-bit hash of `name` as 32 hexadecimal digits, for names that must be
// short or must not carry the name's own characters.
std::string NameHash(const std::string& name);

// Creates the object `name` for the current user, or learns that another
// copy of this user holds it. In that case the object handed back holds
// nothing: the name stays with its creator and goes when the creator ends; it
// can only call the holder. Null when no socket can be had. The empty name,
// like Windows' unnamed objects, and a name whose every address other users
// hold, give an object of its own that nobody else can find.
//
// This is the fallback for sessions without a runtime folder, or whose
// runtime folder cannot keep the lock: an abstract name belongs to a network
// namespace, so copies started in different ones (sandboxes) do not see each
// other.
NamedObjectResult OpenAbstractSocketObject(const std::string& name);

// In a copy started by the launcher's own update: the old copy's socket,
// inherited, taken as this copy's guard when it is bound to one of the
// addresses of `name`. Null otherwise.
NamedObjectResult AdoptAbstractSocketObject(UniqueFd socket, const std::string& name);

}  // namespace platform::linux_os
