// Replacing a file's whole content so that a failure never leaves it cut.
//
// The new content goes into a temporary file in the same folder, is flushed
// to the disk and then renamed over the old file in one step. Until that
// step the old file is untouched, and the temporary file is removed on every
// failure.
#pragma once

#include <string>

namespace platform::linux_os {

// Replaces (or creates) the file at `path` with `bytes`. `path` is taken as
// written; it is the caller's task to find the file's own spelling first.
// Returns ioOk or the launcher's I/O result code (see IoCodeFromErrno):
// 5 when the file or its folder is read-only, 3 when the folder is missing.
int ReplaceFileAtomically(const std::string& path, const std::string& bytes);

// Windows refuses to write a file marked read-only, and the launcher shows
// "File access denied" for it. Here a file or folder is read-only when its
// mode gives nobody the right to write; the bits are checked by hand because
// the root user is never refused by the system.
bool IsReadOnlyMode(unsigned mode);

}  // namespace platform::linux_os
