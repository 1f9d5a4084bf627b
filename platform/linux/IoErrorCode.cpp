#include "platform/linux/IoErrorCode.h"

#include <cerrno>

#include "platform/Platform.h"

namespace platform::linux_os {

namespace {

// Windows reports a failing device write as ERROR_WRITE_FAULT.
constexpr int kWriteFault = 29;

// Some errno values share their number with one of the launcher's own codes
// (EIO is 5, ENETUNREACH is 101) and would be shown as "File access denied"
// or "Disk full". They are reported as a write fault instead.
bool ReadsAsLauncherCode(int error)
{
    switch (error) {
    case ioFileNotFound:
    case ioInvalidFilename:
    case ioTooManyOpenFiles:
    case ioAccessDenied:
    case ioReadBeyondEnd:
    case ioDiskFull:
    case ioInvalidNumericInput: return true;
    default: return false;
    }
}

}  // namespace

int IoCodeFromErrno(int error)
{
    switch (error) {
    case 0: return ioOk;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return ioInvalidFilename;
    case EMFILE:
    case ENFILE: return ioTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return ioAccessDenied;
    case ENOSPC:
    case EDQUOT: return ioDiskFull;
    default: return ReadsAsLauncherCode(error) ? kWriteFault : error;
    }
}

}  // namespace platform::linux_os
