// The named object that marks a running copy: a Unix socket bound to a name
// in the abstract namespace.
//
// Binding is an atomic create-or-open: exactly one socket can hold a name,
// and a second bind fails with EADDRINUSE. The kernel drops the name with the
// last descriptor of the socket, also when its process is killed, so a crash
// never leaves a stale lock behind (as a lock file would).
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/Platform.h"

namespace platform::linux_os {

// The abstract address (without its leading zero byte) for `name` of the
// user `uid`: "tolvendrik-<uid>-<name>". The user's number keeps the copies
// of different users apart, as sessions do on Windows. A name that would not
// fit the 107 bytes of an abstract address keeps its beginning and gets a
// 128-bit hash of the whole name in place of its end.
std::string AbstractSocketAddress(uid_t uid, const std::string& name);

// A 128-bit hash of `name` as 32 hexadecimal digits, for names that must be
// short or must not carry the name's own characters.
std::string NameHash(const std::string& name);

// Creates the object `name` for the current user, or learns that another
// holder has it. In that case the object handed back holds nothing: the name
// stays with its creator and goes when the creator ends; it can only call the
// holder. Null when no socket can be had. The empty name, like Windows'
// unnamed objects, always creates an object of its own that nobody else can
// find.
//
// This is the fallback for sessions without a runtime folder: an abstract
// name belongs to a network namespace, so copies started in different ones
// (sandboxes) do not see each other.
NamedObjectResult OpenAbstractSocketObject(const std::string& name);

}  // namespace platform::linux_os
