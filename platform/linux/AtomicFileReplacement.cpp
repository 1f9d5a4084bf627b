#include "platform/linux/AtomicFileReplacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <random>
#include <string_view>

#include "platform/Platform.h"
#include "platform/linux/IoErrorCode.h"
#include "platform/linux/UniqueFd.h"

namespace platform::linux_os {

namespace {

constexpr mode_t kNewFileMode = 0644;

struct SplitPath {
    std::string folder;  // "." for a bare name
    std::string name;
};

SplitPath Split(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Temporary names: a dot (the locale search passes over hidden entries), the
// file's name (at most 32 characters of it), a dot and six letters or digits,
// as mkostemp makes them. Leftovers are recognised by exactly this pattern.
constexpr std::size_t kNameStemLength = 32;
constexpr std::size_t kRandomLength = 6;
constexpr std::string_view kRandomLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string TemporaryPrefix(const std::string& name) { return "." + name.substr(0, kNameStemLength) + "."; }

bool IsTemporaryName(const std::string& entry, const std::string& prefix)
{
    if (entry.size() != prefix.size() + kRandomLength || entry.compare(0, prefix.size(), prefix) != 0) return false;
    return entry.find_first_not_of(kRandomLetters, prefix.size()) == std::string::npos;
}

std::string RandomName(const std::string& prefix)
{
    static std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    std::string name = prefix;
    for (std::size_t i = 0; i < kRandomLength; ++i) name += kRandomLetters[random() % kRandomLetters.size()];
    return name;
}

// A writer holds a lock on its temporary file from creation to rename; the
// lock goes with the process. A temporary file that can be locked belongs to
// a writer that was killed, and is removed; one that cannot is still being
// written by another copy of the launcher and stays.
void RemoveLeftovers(const std::string& folder, const std::string& name)
{
    const std::string prefix = TemporaryPrefix(name);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!IsTemporaryName(entry->d_name, prefix)) continue;
        UniqueFd fd(::openat(::dirfd(dir.get()), entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened, named;
        if (!fd.Valid() || ::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
        // Still the same file under that name: then it is the dead writer's.
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            named.st_ino != opened.st_ino || named.st_dev != opened.st_dev)
            continue;
        ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
    }
}

// The temporary file. Preferably unnamed (O_TMPFILE): it has no name in the
// folder until it is complete, so a crash before that leaves nothing. Where
// the file system has no unnamed files, it is named from the start.
class TemporaryFile {
public:
    TemporaryFile(const std::string& folder, const std::string& name, bool unnamed) : folder_(folder)
    {
        prefix_ = TemporaryPrefix(name);
        if (unnamed) {
            fd_ = UniqueFd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode));
            // Kernels or file systems without unnamed files say so in one of
            // these ways; every other error is the folder's own.
            if (fd_.Valid() || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
                Lock();
                return;
            }
        }
        std::string pattern = folder + "/" + prefix_ + "XXXXXX";
        fd_ = UniqueFd(::mkostemp(pattern.data(), O_CLOEXEC));
        if (fd_.Valid()) path_ = pattern;
        Lock();
    }
    ~TemporaryFile()
    {
        fd_.Close();
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool Valid() const { return fd_.Valid(); }
    int Fd() const { return fd_.Get(); }
    int Close() { return fd_.Close(); }
    void Kept() { path_.clear(); }
    bool Unnamed() const { return path_.empty(); }

    // Gives an unnamed file its name: a fresh one beside the file, since a
    // link never replaces an existing name; the rename then does.
    bool Name()
    {
        if (!path_.empty()) return true;
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string candidate = folder_ + "/" + RandomName(prefix_);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                ::linkat(fd_.Get(), "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0) {
                path_ = candidate;
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }
    const std::string& Path() const { return path_; }

private:
    // Taken before the file has a name, so that no other writer ever sees it
    // unlocked while this one lives.
    void Lock()
    {
        if (fd_.Valid()) ::flock(fd_.Get(), LOCK_EX | LOCK_NB);
    }

    std::string folder_;
    std::string prefix_;
    UniqueFd fd_;
    std::string path_;
};

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The rename is on the disk only once the folder is; a failure here leaves
// the new content in place, so it is not reported.
void FlushFolder(const std::string& folder)
{
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Valid()) ::fsync(dir.Get());
}

// When root rewrites a player's file, the file stays the player's. Anyone
// else may only give a file to himself, so a refusal changes nothing.
void KeepOwner(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) return;
}

int Failure() { return IoCodeFromErrno(errno); }

}  // namespace

bool IsReadOnlyMode(unsigned mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

int ReplaceFileAtomically(const std::string& path, const std::string& bytes, bool unnamedTemporary)
{
    const SplitPath parts = Split(path);
    if (parts.name.empty()) return ioInvalidFilename;

    struct stat folder;
    if (::stat(parts.folder.c_str(), &folder) != 0) return Failure();
    if (!S_ISDIR(folder.st_mode)) return ioInvalidFilename;
    if (IsReadOnlyMode(folder.st_mode)) return ioAccessDenied;

    struct stat old;
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return Failure();
    // Only a plain file is replaced: never a folder, a device or a pipe that
    // a link of that name might lead to.
    if (exists && (!S_ISREG(old.st_mode) || IsReadOnlyMode(old.st_mode))) return ioAccessDenied;
    // The rename would replace a file of another user that this one may not
    // write; Windows refuses to write such a file, and so does the launcher.
    if (exists && ::access(path.c_str(), W_OK) != 0) return Failure();

    RemoveLeftovers(parts.folder, parts.name);
    TemporaryFile temp(parts.folder, parts.name, unnamedTemporary);
    if (!temp.Valid()) return Failure();
    if (exists) KeepOwner(temp.Fd(), old);
    if (::fchmod(temp.Fd(), exists ? (old.st_mode & 0777) : kNewFileMode) != 0) return Failure();
    if (!WriteAll(temp.Fd(), bytes)) return Failure();
    if (::fsync(temp.Fd()) != 0) return Failure();
    // An unnamed file that cannot be given a name (no /proc, no right to link
    // a descriptor) is written again as a named one.
    if (!temp.Name()) return temp.Unnamed() ? ReplaceFileAtomically(path, bytes, false) : Failure();
    if (::rename(temp.Path().c_str(), path.c_str()) != 0) return Failure();
    temp.Kept();
    // Closed only now: the lock must hold until the name is gone. The data
    // are on the disk already, so a failure here changes nothing.
    temp.Close();
    FlushFolder(parts.folder);
    return ioOk;
}

}  // namespace platform::linux_os
