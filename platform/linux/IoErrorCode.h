// The launcher's I/O result codes for the errors of Linux file calls.
#pragma once

namespace platform::linux_os {

// ioOk for 0; the launcher's own code where there is one (missing folder 3,
// too many open files 4, no right to write 5, disk full 101); the system's
// own number otherwise.
int IoCodeFromErrno(int error);

}  // namespace platform::linux_os
