#include "platform/windows/WinAtomicFile.h"

#include <algorithm>

#include "platform/Platform.h"
#include "platform/windows/WinHandle.h"

namespace platform::windows {

namespace {

// Enough tries to step over leftovers of earlier runs that were killed
// between creating and renaming their temporary file.
constexpr unsigned kTemporaryNameAttempts = 64;

}  // namespace

int WinAtomicFile::IoCodeFromError(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return ioOk;
    case ERROR_FILE_NOT_FOUND:
        return ioFileNotFound;
    case ERROR_PATH_NOT_FOUND:
        return ioInvalidFilename;
    case ERROR_TOO_MANY_OPEN_FILES:
        return ioTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
        return ioAccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ioDiskFull;
    default:
        return static_cast<int>(error);
    }
}

// Creating a file with CREATE_ALWAYS and normal attributes is refused for an
// existing read-only, hidden or system file; a rename over it is not (except
// for read-only). The launcher promises the same refusal either way, so the
// attributes are checked before anything is written.
int WinAtomicFile::RefusalOfExistingFile(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return ioOk;
    const DWORD refused =
        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
    return (attributes & refused) != 0 ? ioAccessDenied : ioOk;
}

// The temporary file sits beside the target (same folder, so the rename is a
// move within one volume). Its name is the target's with a suffix; the target
// path may use '/' or even "\/" as separator, and appending keeps that intact.
std::string WinAtomicFile::TemporaryNameFor(const std::string& path, unsigned attempt)
{
    return path + ".~" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(attempt) + ".tmp";
}

int WinAtomicFile::WriteTemporary(const std::string& temporaryPath, const std::string& bytes)
{
    WinHandle file(::CreateFileA(temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return IoCodeFromError(::GetLastError());

    std::size_t written = 0;
    while (written < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 20));
        DWORD done = 0;
        if (!::WriteFile(file.Get(), bytes.data() + written, chunk, &done, nullptr) || done == 0) {
            const DWORD error = ::GetLastError();
            return IoCodeFromError(error != ERROR_SUCCESS ? error : ERROR_HANDLE_DISK_FULL);
        }
        written += done;
    }
    // The data must be on the disk before the rename makes it the file:
    // otherwise a crash could leave a renamed but empty file.
    if (!::FlushFileBuffers(file.Get())) return IoCodeFromError(::GetLastError());
    if (!file.Close()) return IoCodeFromError(::GetLastError());
    return ioOk;
}

int WinAtomicFile::Replace(const std::string& path, const std::string& bytes)
{
    if (const int refusal = RefusalOfExistingFile(path); refusal != ioOk) return refusal;

    std::string temporaryPath;
    int code = ERROR_FILE_EXISTS;
    for (unsigned attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        temporaryPath = TemporaryNameFor(path, attempt);
        code = WriteTemporary(temporaryPath, bytes);
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) break;
    }
    if (code != ioOk) {
        // CREATE_NEW never opened somebody else's file, so whatever exists
        // under our name now is our own partial write.
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) ::DeleteFileA(temporaryPath.c_str());
        return code;
    }

    if (!::MoveFileExA(temporaryPath.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        ::DeleteFileA(temporaryPath.c_str());
        return IoCodeFromError(error);
    }
    return ioOk;
}

}  // namespace platform::windows
