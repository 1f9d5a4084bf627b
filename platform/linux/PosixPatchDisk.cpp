/*
 * Implements the patch installer's disk operations on the game folder with POSIX calls, every
 * relative path joined to the folder by Full. Failures become DiskStatus values through
 * DiskStatusFromErrno, mostly from errno right after the failing call. Durability rests on the
 * caller's order: a file is flushed, renamed into place, and then its folder is flushed so that
 * the rename itself survives a crash.
 */
#include "platform/linux/PosixPatchDisk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/Platform.h"
#include "platform/linux/AtomicFileReplacement.h"
#include "platform/linux/UniqueFd.h"

namespace platform::linux_os {

// Zero gives an empty status, which is success; errors not listed keep their message under Other.
DiskStatus DiskStatusFromErrno(int error)
{
    switch (error) {
    case 0: return {};
    case ENOENT: return {DiskError::NotFound, std::strerror(error)};
    case ENOSPC:
    case EDQUOT: return {DiskError::NoSpace, std::strerror(error)};
    // A program running from the file (ETXTBSY) or a mount on it (EBUSY).
    case ETXTBSY:
    case EBUSY: return {DiskError::InUse, std::strerror(error)};
    default: return {DiskError::Other, std::strerror(error)};
    }
}

namespace {

// Must run directly after the failing call, before anything else can change errno.
DiskStatus Last() { return DiskStatusFromErrno(errno); }

// The folder's real path (links and ".." resolved), or nothing.
std::optional<std::string> RealPath(const std::string& path)
{
    // realpath with a null buffer allocates the result, which is freed here with std::free.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

bool IsWithin(const std::string& path, const std::string& folder)
{
    // The prefix must end at a "/", so "/games/wow2" is not inside "/games/wow"; the root "/"
    // holds everything.
    if (folder == "/") return true;
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

}  // namespace

PosixPatchDisk::PosixPatchDisk(std::string gameFolder) : root_(std::move(gameFolder)) {}

// An empty path names the folder itself; "Data/a.mpq" under "/games/wow" gives
// "/games/wow/Data/a.mpq".
std::string PosixPatchDisk::Full(const std::string& path) const { return path.empty() ? root_ : root_ + "/" + path; }

std::optional<PatchFileStat> PosixPatchDisk::Stat(const std::string& path)
{
    struct stat st;
    // stat follows links, so a link to a regular file counts as that file; the time is given in
    // nanoseconds.
    if (::stat(Full(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return PatchFileStat{static_cast<std::uint64_t>(st.st_size),
                         static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

DiskStatus PosixPatchDisk::ReadSmallFile(const std::string& path, std::size_t cap, std::string& bytes)
{
    UniqueFd fd(::open(Full(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return Last();
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0) return Last();
    if (!S_ISREG(st.st_mode)) return {DiskError::Other, "not a file"};
    // The size is checked before reading and again while reading, since the file can grow in
    // between; on the early failures `bytes` is left as it was.
    if (static_cast<std::uint64_t>(st.st_size) > cap) return {DiskError::Other, "the file is too large"};
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Last();
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > cap) return {DiskError::Other, "the file is too large"};
    }
    return {};
}

DiskStatus PosixPatchDisk::WriteFileAtomically(const std::string& path, const std::string& bytes)
{
    // The realm list's writer: a flushed temporary file renamed over the old
    // one, then the folder flushed.
    const int code = ReplaceFileAtomically(Full(path), bytes);
    if (code == ioOk) return {};
    if (code == ioDiskFull) return {DiskError::NoSpace, std::strerror(ENOSPC)};
    if (code == ioFileNotFound || code == ioInvalidFilename) return {DiskError::NotFound, "the folder is missing"};
    if (code == ioAccessDenied) return {DiskError::Other, std::strerror(EACCES)};
    return {DiskError::Other, "I/O error " + std::to_string(code)};
}

DiskStatus PosixPatchDisk::MakeFolders(const std::string& folder)
{
    if (folder.empty()) return {};
    // "a/b" creates "a" and then "a/b"; EEXIST is allowed at every step, which is why the final
    // stat must confirm a folder and not a file.
    for (std::size_t slash = folder.find('/');; slash = folder.find('/', slash + 1)) {
        const std::string part = Full(folder.substr(0, slash));
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return Last();
        if (slash == std::string::npos) break;
    }
    struct stat st;
    if (::stat(Full(folder).c_str(), &st) != 0) return Last();
    if (!S_ISDIR(st.st_mode)) return {DiskError::Other, "a file stands where a folder should be"};
    return {};
}

DiskStatus PosixPatchDisk::FlushFile(const std::string& path)
{
    UniqueFd fd(::open(Full(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return Last();
    if (::fsync(fd.Get()) != 0) return Last();
    return {};
}

DiskStatus PosixPatchDisk::Rename(const std::string& from, const std::string& to)
{
    if (::rename(Full(from).c_str(), Full(to).c_str()) != 0) return Last();
    return {};
}

DiskStatus PosixPatchDisk::Remove(const std::string& path)
{
    if (::unlink(Full(path).c_str()) != 0) return Last();
    return {};
}

DiskStatus PosixPatchDisk::FlushFolder(const std::string& folder)
{
    // fsync on the folder makes the renames and removals inside it last.
    UniqueFd fd(::open(Full(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) return Last();
    if (::fsync(fd.Get()) != 0) return Last();
    return {};
}

DiskStatus PosixPatchDisk::CheckReplaceable(const std::string&) { return {}; }

std::vector<std::string> PosixPatchDisk::ListFiles(const std::string& folder)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(Full(folder).c_str()), &::closedir);
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        struct stat st;
        // AT_SYMLINK_NOFOLLOW leaves out links, and "." and ".." are folders, so only regular
        // files are named; a folder that cannot be opened gives the same empty list as an empty
        // one.
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            names.push_back(entry->d_name);
    }
    return names;
}

std::optional<std::uint64_t> PosixPatchDisk::FreeSpace(const std::string& folder)
{
    struct statvfs st;
    if (::statvfs(Full(folder).c_str(), &st) != 0) return std::nullopt;
    // f_bavail counts the blocks free to unprivileged users, in units of f_frsize.
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

bool PosixPatchDisk::LeadsOutside(const std::string& path)
{
    const auto root = RealPath(root_);
    // If the game folder itself cannot be resolved, nothing can be judged, so every path counts as
    // outside.
    if (!root) return true;
    // Each existing part in turn: a link among them must end inside the
    // folder. A link that leads nowhere (its target missing) cannot be
    // judged and counts as leading outside.
    for (std::size_t slash = path.find('/');; slash = path.find('/', slash + 1)) {
        const std::string part = Full(path.substr(0, slash));
        struct stat st;
        // A missing part ends the check with false: for "Data/x/y" with no "Data/x", only "Data"
        // was examined.
        if (::lstat(part.c_str(), &st) != 0) return false;
        if (S_ISLNK(st.st_mode)) {
            const auto target = RealPath(part);
            if (!target || !IsWithin(*target, *root)) return true;
        }
        if (slash == std::string::npos) return false;
    }
}

std::string PosixPatchDisk::Describe(const std::string& folder) { return Full(folder); }

}  // namespace platform::linux_os
