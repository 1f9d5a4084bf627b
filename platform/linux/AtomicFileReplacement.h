// Replacing a file's whole content so that a failure never leaves it cut.
//
// The new content goes into a temporary file in the same folder, is flushed
// to the disk and then renamed over the old file in one step. Until that
// step the old file is untouched, and the temporary file is removed on every
// failure. The temporary file is unnamed (O_TMPFILE) while it is written, so
// a crash then leaves nothing; it is given a hidden name only for the rename.
// Where the file system has no unnamed files, it is named from the start. A
// writer killed between naming and renaming leaves a hidden file
// (".realmlist.wtf.XXXXXX"): the next write removes such files of its own
// name in that folder, unless another writer is still at work on them.
#pragma once

#include <string>

namespace platform::linux_os {

// Replaces (or creates) the file at `path` with `bytes`. `path` is taken as
// written; it is the caller's task to find the file's own spelling first.
// Returns ioOk or the launcher's I/O result code (see IoCodeFromErrno):
// 5 when the file or its folder is read-only, 3 when the folder is missing.
// `unnamedTemporary` false writes as on a file system without unnamed files.
int ReplaceFileAtomically(const std::string& path, const std::string& bytes, bool unnamedTemporary = true);

// Windows refuses to write a file marked read-only, and the launcher shows
// "File access denied" for it. Here a file or folder is read-only when its
// mode gives nobody the right to write; the bits are checked by hand because
// the root user is never refused by the system.
bool IsReadOnlyMode(unsigned mode);

}  // namespace platform::linux_os
