#include "platform/windows/WinAtomicFile.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

#include "platform/Platform.h"
#include "platform/windows/WinHandle.h"
#include "platform/windows/WinText.h"

namespace platform::windows {

namespace {

// Enough tries to step over leftovers of earlier runs that were killed
// between creating and renaming their temporary file.
constexpr unsigned kTemporaryNameAttempts = 64;

}  // namespace

int WinAtomicFile::IoCodeFromError(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS: return ioOk;
    case ERROR_FILE_NOT_FOUND: return ioFileNotFound;
    case ERROR_PATH_NOT_FOUND: return ioInvalidFilename;
    case ERROR_TOO_MANY_OPEN_FILES: return ioTooManyOpenFiles;
    case ERROR_ACCESS_DENIED: return ioAccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ioDiskFull;
    default: return static_cast<int>(error);
    }
}

// Creating a file with CREATE_ALWAYS and normal attributes is refused for an
// existing read-only, hidden or system file; a rename over it is not (except
// for read-only). The launcher promises the same refusal either way, so the
// attributes are checked before anything is written.
int WinAtomicFile::RefusalOfExistingFile(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return ioOk;
    const DWORD refused = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_DIRECTORY;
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
    WinHandle file(::CreateFileW(WideFromUtf8(temporaryPath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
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

namespace {

// The process id in a temporary name made by TemporaryNameFor ("<file>.~" +
// digits + "-" + digits + ".tmp"), or nothing for any other name.
std::optional<DWORD> WriterOfTemporaryName(const std::string& entry, const std::string& fileName)
{
    const std::string prefix = fileName + ".~";
    const std::string suffix = ".tmp";
    if (entry.size() <= prefix.size() + suffix.size()) return std::nullopt;
    if (::_strnicmp(entry.c_str(), prefix.c_str(), prefix.size()) != 0) return std::nullopt;
    if (::_stricmp(entry.c_str() + entry.size() - suffix.size(), suffix.c_str()) != 0) return std::nullopt;
    const std::string middle = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    const std::size_t dash = middle.find('-');
    const auto digits = [](const std::string& s) {
        return !s.empty() && s.size() <= 10 && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (dash == std::string::npos || !digits(middle.substr(0, dash)) || !digits(middle.substr(dash + 1)))
        return std::nullopt;
    const unsigned long long id = std::stoull(middle.substr(0, dash));
    if (id > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<DWORD>(id);
}

// A writer still at work: a running process other than this one. Its file
// may be between its close and its rename, and must stay.
bool WriterRuns(DWORD processId)
{
    if (processId == ::GetCurrentProcessId()) return false;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;  // another user's process
    DWORD exitCode = 0;
    const bool runs = ::GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    ::CloseHandle(process);
    return runs;
}

}  // namespace

// A launcher killed between creating and renaming its temporary file leaves
// it beside the file. The next write removes those of the file's own name
// whose writer no longer runs; nothing else in the folder is touched.
void WinAtomicFile::RemoveLeftovers(const std::string& path)
{
    const std::size_t separator = path.find_last_of("\\/");
    const std::string folder = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
    const std::string fileName = path.substr(folder.size());
    if (fileName.empty()) return;
    WIN32_FIND_DATAW data{};
    HANDLE search = ::FindFirstFileW(WideFromUtf8(path + ".~*.tmp").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::string entry = Utf8FromWide(data.cFileName);
        const std::optional<DWORD> writer = WriterOfTemporaryName(entry, fileName);
        if (writer && !WriterRuns(*writer)) ::DeleteFileW(WideFromUtf8(folder + entry).c_str());
    } while (::FindNextFileW(search, &data));
    ::FindClose(search);
}

int WinAtomicFile::Replace(const std::string& path, const std::string& bytes)
{
    if (const int refusal = RefusalOfExistingFile(path); refusal != ioOk) return refusal;
    RemoveLeftovers(path);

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
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)
            ::DeleteFileW(WideFromUtf8(temporaryPath).c_str());
        return code;
    }

    if (const DWORD error = RenameOver(temporaryPath, path); error != ERROR_SUCCESS) {
        ::DeleteFileW(WideFromUtf8(temporaryPath).c_str());
        return IoCodeFromError(error);
    }
    return ioOk;
}

// A virus scanner (or the search indexer, or a backup) opens a file it sees
// changed for a moment; the rename over it fails until the scanner lets go.
// The file is the player's to write, so the launcher waits a little, growing
// pauses for at most a second in all, before it reports the error.
DWORD WinAtomicFile::RenameOver(const std::string& temporaryPath, const std::string& path)
{
    constexpr DWORD kPauses[] = {50, 100, 200, 300, 350};  // milliseconds, one second in all
    const std::wstring from = WideFromUtf8(temporaryPath);
    const std::wstring to = WideFromUtf8(path);
    for (std::size_t attempt = 0;; ++attempt) {
        if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return ERROR_SUCCESS;
        const DWORD error = ::GetLastError();
        if (!IsPassingHold(error) || attempt == std::size(kPauses)) return error;
        ::Sleep(kPauses[attempt]);
    }
}

// Windows refuses the rename with a sharing or lock violation when the holder
// does not share deletion, and with "access denied" when it does (an open
// file cannot be replaced). Wine says "access denied" in both cases (seen
// on Wine 8.0: server/fd.c, "can't replace an opened file",
// https://gitlab.winehq.org/wine/wine/-/blob/wine-8.0/server/fd.c). A
// lasting refusal is not mistaken for a hold for long: by now the folder
// took the temporary file and the old file was checked writable, so an
// "access denied" here is almost always a hold, and otherwise costs a second.
bool WinAtomicFile::IsPassingHold(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

}  // namespace platform::windows
