// The named object that marks a running copy, kept in the user's runtime
// folder ($XDG_RUNTIME_DIR).
//
// A lock file held with flock is the mark: taking it is an atomic
// create-or-open, and the kernel lets go of it with the last descriptor of
// its open file, also when the holder is killed, so a crash never blocks the
// next start. Unlike an abstract socket, a file is seen from every network
// namespace, so a copy started in a sandbox still meets the others.
//
// Beside the lock, the holder binds a Unix socket to a path, on which it
// answers the calls of later copies. Only the holder of the lock touches the
// socket's path: it replaces whatever a crashed holder left there by a
// rename, so a caller finds either the old path or the new one, never none.
// The lock file itself stays: removing it would let a copy that has just
// opened it lock a file nobody else can find any more.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/Platform.h"
#include "platform/linux/UniqueFd.h"

namespace platform::linux_os {

// The stem of the file names for the object `name` of the user `uid`:
// "tolvendrik-<uid>-<hash>". The name reaches the file system only through
// its hash, so no character of it (a "/", "..", a zero byte) can steer the
// path, and any title fits.
std::string RuntimeFileStem(uid_t uid, const std::string& name);

// The runtime folder at `path` when it can keep the object safe: an absolute
// path to a directory that belongs to this user and that nobody else may
// write to. Otherwise an invalid descriptor.
UniqueFd OpenRuntimeFolder(const std::string& path);

// Creates the object `name` in the runtime folder `folder` (opened by
// OpenRuntimeFolder from `folderPath`), or learns that another copy holds it;
// that copy can then be called. Null when the lock file cannot be had at all
// (the folder read-only, something other than a regular file of this user
// under its name, or no descriptor left); the caller then guards elsewhere.
NamedObjectResult OpenRuntimeFolderObject(UniqueFd folder, const std::string& folderPath, const std::string& name);

// In a copy started by the launcher's own update: the old copy's lock file,
// inherited as `lock`, taken as this copy's guard when it is the lock file of
// `name` (the lock belongs to the open file both copies share). Null
// otherwise.
NamedObjectResult AdoptRuntimeFolderObject(UniqueFd folder, const std::string& folderPath, const std::string& name,
                                           UniqueFd lock);

}  // namespace platform::linux_os
