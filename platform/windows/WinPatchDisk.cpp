#include "platform/windows/WinPatchDisk.h"

#include <windows.h>

#include <utility>

#include "platform/Platform.h"
#include "platform/windows/WinAtomicFile.h"
#include "platform/windows/WinHandle.h"
#include "platform/windows/WinText.h"

namespace platform::windows {

namespace {

std::string SystemWords(DWORD error)
{
    wchar_t* buffer = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring words = length ? std::wstring(buffer, length) : std::wstring();
    if (buffer) ::LocalFree(buffer);
    while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' ' ||
                              words.back() == L'.'))
        words.pop_back();
    if (words.empty()) return "Windows error " + std::to_string(error);
    return Utf8FromWide(words);
}

DiskStatus Last() { return DiskStatusFromError(::GetLastError()); }

// 100-nanosecond steps since 1601, as nanoseconds since 1970.
std::int64_t NsSince1970(const FILETIME& time)
{
    const std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000LL;
    return (ticks - kTicksFrom1601To1970) * 100;
}

// The path the system reaches when it follows every link of `path`, or
// nothing when it cannot be opened (a link to nowhere included).
std::optional<std::wstring> FinalPath(const std::wstring& path)
{
    // No access rights asked: enough to name the file, and opens a file the
    // game holds without sharing. Folders need FILE_FLAG_BACKUP_SEMANTICS.
    WinHandle handle(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return std::nullopt;
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(handle.Get(), final.data(), static_cast<DWORD>(final.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return std::nullopt;
        if (length < final.size()) {
            final.resize(length);
            break;
        }
        final.resize(length + 1);
    }
    while (final.size() > 1 && final.back() == L'\\') final.pop_back();
    return final;
}

// Whether `path` is `folder` or lies inside it; Windows compares names
// without regard to letter case.
bool IsWithin(const std::wstring& path, const std::wstring& folder)
{
    if (path.size() < folder.size()) return false;
    if (::CompareStringOrdinal(path.data(), static_cast<int>(folder.size()), folder.data(),
                               static_cast<int>(folder.size()), TRUE) != CSTR_EQUAL)
        return false;
    return path.size() == folder.size() || path[folder.size()] == L'\\' || folder.back() == L'\\';
}

}  // namespace

DiskStatus DiskStatusFromError(unsigned long error)
{
    switch (error) {
    case ERROR_SUCCESS: return {};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return {DiskError::NotFound, SystemWords(error)};
    // The running game holds the file: it opened it without letting others
    // delete or write it, or locked a range of it.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return {DiskError::InUse, SystemWords(error)};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return {DiskError::NoSpace, SystemWords(error)};
    default: return {DiskError::Other, SystemWords(error)};
    }
}

WinPatchDisk::WinPatchDisk(std::string gameFolder) : root_(std::move(gameFolder)) {}

std::wstring WinPatchDisk::Full(const std::string& path) const
{
    std::wstring full = WideFromUtf8(root_);
    if (path.empty()) return full;
    full += L'\\';
    for (const wchar_t c : WideFromUtf8(path)) full += c == L'/' ? L'\\' : c;
    return full;
}

std::optional<PatchFileStat> WinPatchDisk::Stat(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(Full(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
    return PatchFileStat{(static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                         NsSince1970(data.ftLastWriteTime)};
}

DiskStatus WinPatchDisk::ReadSmallFile(const std::string& path, std::size_t cap, std::string& bytes)
{
    WinHandle file(::CreateFileW(Full(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return Last();
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file.Get(), &size)) return Last();
    if (static_cast<std::uint64_t>(size.QuadPart) > cap) return {DiskError::Other, "the file is too large"};
    bytes.clear();
    char buffer[65536];
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr)) return Last();
        if (read == 0) break;
        bytes.append(buffer, read);
        if (bytes.size() > cap) return {DiskError::Other, "the file is too large"};
    }
    return {};
}

DiskStatus WinPatchDisk::WriteFileAtomically(const std::string& path, const std::string& bytes)
{
    // The realm list's writer: a flushed temporary file renamed over the old
    // one in one step.
    const int code = WinAtomicFile::Replace(Utf8FromWide(Full(path)), bytes);
    if (code == ioOk) return {};
    if (code == ioDiskFull) return {DiskError::NoSpace, SystemWords(ERROR_DISK_FULL)};
    if (code == ioFileNotFound || code == ioInvalidFilename) return {DiskError::NotFound, "the folder is missing"};
    if (code == ioAccessDenied) return {DiskError::Other, SystemWords(ERROR_ACCESS_DENIED)};
    // A Windows error without an I/O code of its own comes back as it is.
    return DiskStatusFromError(static_cast<DWORD>(code));
}

DiskStatus WinPatchDisk::MakeFolders(const std::string& folder)
{
    if (folder.empty()) return {};
    for (std::size_t slash = folder.find('/');; slash = folder.find('/', slash + 1)) {
        if (!::CreateDirectoryW(Full(folder.substr(0, slash)).c_str(), nullptr) &&
            ::GetLastError() != ERROR_ALREADY_EXISTS)
            return Last();
        if (slash == std::string::npos) break;
    }
    const DWORD attributes = ::GetFileAttributesW(Full(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return Last();
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {DiskError::Other, "a file stands where a folder should be"};
    return {};
}

DiskStatus WinPatchDisk::FlushFile(const std::string& path)
{
    // FlushFileBuffers needs a handle with write access.
    WinHandle file(::CreateFileW(Full(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return Last();
    if (!::FlushFileBuffers(file.Get())) return Last();
    return {};
}

DiskStatus WinPatchDisk::Rename(const std::string& from, const std::string& to)
{
    // MOVEFILE_WRITE_THROUGH: the call returns once the move is on the disk.
    if (::MoveFileExW(Full(from).c_str(), Full(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return HeldOrLast(to);
}

DiskStatus WinPatchDisk::Remove(const std::string& path)
{
    if (::DeleteFileW(Full(path).c_str())) return {};
    return HeldOrLast(path);
}

DiskStatus WinPatchDisk::HeldOrLast(const std::string& path)
{
    const DWORD error = ::GetLastError();
    // Replacing or removing a file that a program holds open without
    // letting others delete it is refused as "access denied", the same
    // words as a read-only file's: the file is asked whether it is held.
    if (error == ERROR_ACCESS_DENIED) {
        DiskStatus held = CheckReplaceable(path);
        if (held.error == DiskError::InUse) return held;
    }
    return DiskStatusFromError(error);
}

DiskStatus WinPatchDisk::FlushFolder(const std::string& folder)
{
    // Windows has no documented flush of one folder's entries. What carries
    // the install's order is elsewhere: NTFS journals its metadata, so a
    // rename is whole or absent after a crash, and Rename asks for
    // MOVEFILE_WRITE_THROUGH, which returns only once the move is on the
    // disk. FlushFileBuffers on the folder's handle, where the file system
    // accepts it (NTFS does, for a handle with write access), also writes
    // the folder's own buffers; where it refuses (FAT, network shares, a
    // user without write access to the folder's handle), the write-through
    // renames are all there is, and that is not an error.
    const std::wstring path = Full(folder);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return Last();
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {DiskError::Other, "not a folder"};
    WinHandle handle(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (handle) ::FlushFileBuffers(handle.Get());
    return {};
}

DiskStatus WinPatchDisk::CheckReplaceable(const std::string& path)
{
    // Opened for deletion and shared with nobody: this fails with a sharing
    // violation exactly when some program has the file open, as the running
    // game has its archives.
    WinHandle file(::CreateFileW(Full(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return {};
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
    return DiskStatusFromError(error);
}

std::vector<std::string> WinPatchDisk::ListFiles(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = ::FindFirstFileExW((Full(folder) + L"\\*").c_str(), FindExInfoBasic, &entry,
                                       FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        names.push_back(Utf8FromWide(entry.cFileName));
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return names;
}

std::optional<std::uint64_t> WinPatchDisk::FreeSpace(const std::string& folder)
{
    ULARGE_INTEGER forCaller;
    if (!::GetDiskFreeSpaceExW(Full(folder).c_str(), &forCaller, nullptr, nullptr)) return std::nullopt;
    return forCaller.QuadPart;
}

bool WinPatchDisk::LeadsOutside(const std::string& path)
{
    const auto root = FinalPath(Full(""));
    if (!root) return true;
    // Each existing part in turn must end inside the folder once the system
    // has followed what redirects it: a symbolic link, a junction, a mount
    // point. Every part is asked, not only those marked as reparse points:
    // Wine shows the Linux links below its drives as plain files and
    // folders. One that leads nowhere cannot be judged and counts as
    // leading outside.
    for (std::size_t slash = path.find('/');; slash = path.find('/', slash + 1)) {
        const std::wstring part = Full(path.substr(0, slash));
        const DWORD attributes = ::GetFileAttributesW(part.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
            return true;
        }
        const auto target = FinalPath(part);
        if (!target || !IsWithin(*target, *root)) return true;
        if (slash == std::string::npos) return false;
    }
}

std::string WinPatchDisk::Describe(const std::string& folder) { return Utf8FromWide(Full(folder)); }

}  // namespace platform::windows
