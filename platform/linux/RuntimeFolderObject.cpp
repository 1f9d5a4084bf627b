#include "platform/linux/RuntimeFolderObject.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>

#include "platform/linux/AbstractSocketObject.h"
#include "platform/linux/HandoverGuard.h"
#include "platform/linux/HolderCalls.h"

namespace platform::linux_os {

namespace {

// Where the socket `file` of the runtime folder is reached. A long runtime
// path would not fit an address's 108 bytes; the folder's descriptor, named
// through /proc, always does.
bool SocketAddress(int folder, const std::string& folderPath, const std::string& file, UnixAddress& out)
{
    return MakePathAddress(folderPath + "/" + file, out) ||
           MakePathAddress("/proc/self/fd/" + std::to_string(folder) + "/" + file, out);
}

class RuntimeFolderHolder : public NamedObject {
public:
    RuntimeFolderHolder(UniqueFd folder, std::string folderPath, const std::string& stem, UniqueFd lock)
        : folder_(std::move(folder)),
          folderPath_(std::move(folderPath)),
          socketFile_(stem + ".socket"),
          lock_(std::move(lock))
    {
        SetGuardDescriptor(lock_.Get());
        OpenSocket();
    }

    ~RuntimeFolderHolder() override
    {
        answerer_.reset();
        ClearGuardDescriptor(lock_.Get());
        // The path goes while the lock is still held, so that it cannot take
        // away the socket of a copy that starts next. After a hand-over the
        // path is the new copy's, which holds the lock on.
        if (socket_.Valid() && !GuardHandedOver()) ::unlinkat(folder_.Get(), socketFile_.c_str(), 0);
        socket_.Close();
        lock_.Close();
    }

    void AnswerCalls(std::function<void()> call) override
    {
        answerer_.reset();
        if (socket_.Valid()) answerer_ = std::make_unique<CallAnswerer>(socket_.Get(), std::move(call));
    }

private:
    // Bound under a fresh name, then renamed over the socket path that a
    // crashed holder may have left. Without a socket the copy still holds
    // the lock, and only its window cannot be called forward.
    void OpenSocket()
    {
        const std::string fresh = socketFile_ + ".new";
        ::unlinkat(folder_.Get(), fresh.c_str(), 0);
        UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        UnixAddress address;
        if (!socket.Valid() || !SocketAddress(folder_.Get(), folderPath_, fresh, address)) return;
        if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0) return;
        if (::listen(socket.Get(), 8) != 0 ||
            ::renameat(folder_.Get(), fresh.c_str(), folder_.Get(), socketFile_.c_str()) != 0) {
            ::unlinkat(folder_.Get(), fresh.c_str(), 0);
            return;
        }
        socket_ = std::move(socket);
    }

    UniqueFd folder_;
    std::string folderPath_;
    std::string socketFile_;
    UniqueFd lock_;
    UniqueFd socket_;
    std::unique_ptr<CallAnswerer> answerer_;
};

// A copy that found the lock held keeps nothing locked; it keeps the folder
// open only to reach the holder's socket.
class RuntimeFolderCaller : public NamedObject {
public:
    RuntimeFolderCaller(UniqueFd folder, std::string folderPath, std::string socketFile)
        : folder_(std::move(folder)), folderPath_(std::move(folderPath)), socketFile_(std::move(socketFile))
    {
    }

    bool CallHolder() override
    {
        UnixAddress address;
        return SocketAddress(folder_.Get(), folderPath_, socketFile_, address) && SendComeForward(address);
    }

private:
    UniqueFd folder_;
    std::string folderPath_;
    std::string socketFile_;
};

}  // namespace

std::string RuntimeFileStem(uid_t uid, const std::string& name)
{
    return "tolvendrik-" + std::to_string(uid) + "-" + NameHash(name);
}

UniqueFd OpenRuntimeFolder(const std::string& path)
{
    if (path.empty() || path.front() != '/') return UniqueFd();
    UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!folder.Valid() || ::fstat(folder.Get(), &st) != 0) return UniqueFd();
    // Anybody else who may write here could plant or swap our files.
    if (st.st_uid != ::getuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return UniqueFd();
    return folder;
}

NamedObjectResult OpenRuntimeFolderObject(UniqueFd folder, const std::string& folderPath, const std::string& name)
{
    NamedObjectResult result;
    const std::string stem = RuntimeFileStem(::getuid(), name);
    // Not following a link, not waiting on a FIFO: whatever sits under the
    // name, it has to be this user's regular file.
    UniqueFd lock(::openat(folder.Get(), (stem + ".lock").c_str(),
                           O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600));
    struct stat st {};
    if (!lock.Valid() || ::fstat(lock.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
        return result;
    if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return result;
        result.alreadyExisted = true;
        result.object = std::make_unique<RuntimeFolderCaller>(std::move(folder), folderPath, stem + ".socket");
        return result;
    }
    result.object = std::make_unique<RuntimeFolderHolder>(std::move(folder), folderPath, stem, std::move(lock));
    return result;
}

NamedObjectResult AdoptRuntimeFolderObject(UniqueFd folder, const std::string& folderPath, const std::string& name,
                                           UniqueFd lock)
{
    NamedObjectResult result;
    const std::string stem = RuntimeFileStem(::getuid(), name);
    struct stat named {}, inherited {};
    if (::fstatat(folder.Get(), (stem + ".lock").c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstat(lock.Get(), &inherited) != 0 || named.st_dev != inherited.st_dev || named.st_ino != inherited.st_ino)
        return result;
    // Taken again through the same open file: granted at once, as the lock
    // is already this file's.
    if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) return result;
    result.object = std::make_unique<RuntimeFolderHolder>(std::move(folder), folderPath, stem, std::move(lock));
    return result;
}

}  // namespace platform::linux_os
