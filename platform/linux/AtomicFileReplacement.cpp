#include "platform/linux/AtomicFileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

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

// The temporary file, removed again unless it has become the file itself.
class TemporaryFile {
public:
    TemporaryFile(const std::string& folder, const std::string& name)
    {
        // A dot name: the locale search of the launcher passes over hidden
        // entries, should one ever be left behind by a power cut.
        std::string pattern = folder + "/." + name.substr(0, 32) + ".XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        fd_ = UniqueFd(::mkostemp(buffer.data(), O_CLOEXEC));
        if (fd_.Valid()) path_ = buffer.data();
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
    const std::string& Path() const { return path_; }
    int Close() { return fd_.Close(); }
    void Kept() { path_.clear(); }

private:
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

int ReplaceFileAtomically(const std::string& path, const std::string& bytes)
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

    TemporaryFile temp(parts.folder, parts.name);
    if (!temp.Valid()) return Failure();
    if (exists) KeepOwner(temp.Fd(), old);
    if (::fchmod(temp.Fd(), exists ? (old.st_mode & 0777) : kNewFileMode) != 0) return Failure();
    if (!WriteAll(temp.Fd(), bytes)) return Failure();
    if (::fsync(temp.Fd()) != 0) return Failure();
    if (temp.Close() != 0) return Failure();
    if (::rename(temp.Path().c_str(), path.c_str()) != 0) return Failure();
    temp.Kept();
    FlushFolder(parts.folder);
    return ioOk;
}

}  // namespace platform::linux_os
