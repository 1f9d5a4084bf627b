// The launcher's own update on Linux (platform/ProgramUpdate.h).
//
// A running program's file may be replaced: the process keeps the old inode.
// So the old program is first hard-linked to the kept name, and the new one
// then renamed over the program's name: at every moment the name holds a
// whole program, the old one or the new one, also after a kill.
//
// The new copy is started with the arguments of this one (/proc/self/cmdline),
// the hand-over in the environment, and the guard's descriptor inherited as
// descriptor 3 (HandoverGuard.h).
#include "platform/ProgramUpdate.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/common/HandoverText.h"
#include "platform/linux/HandoverGuard.h"
#include "platform/linux/UniqueFd.h"

extern char** environ;

namespace platform {

namespace {

// One variable: "<left> <top> <guard descriptor> <marker path>"; the path
// last, as it may hold blanks.
// Where the new copy finds the guard: below every descriptor that the
// spawn closes.
constexpr int kInheritedGuardFd = 3;

DiskStatus Errno(const std::string& what)
{
    const int error = errno;
    return {error == ENOSPC ? DiskError::NoSpace : DiskError::Other, what + ": " + std::strerror(error)};
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// The renames reach the disk before the swap goes on: a power cut must not
// bring back a name that was already moved.
void FlushFolderOf(const std::string& path)
{
    linux_os::UniqueFd folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Valid()) ::fsync(folder.Get());
}

class LinuxProgramFile : public ProgramFile {
public:
    explicit LinuxProgramFile(std::string path) : path_(std::move(path)), old_(path_ + ".old") {}

    DiskStatus PutInPlace(const std::string& staged) override
    {
        // A download has no execute permission; the program gets the old
        // one's.
        struct stat st {};
        if (::stat(path_.c_str(), &st) != 0) return Errno(path_);
        if (::chmod(staged.c_str(), st.st_mode & 07777) != 0) return Errno(staged);
        {
            linux_os::UniqueFd file(::open(staged.c_str(), O_RDONLY | O_CLOEXEC));
            if (!file.Valid() || ::fsync(file.Get()) != 0) return Errno(staged);
        }
        if (::unlink(old_.c_str()) != 0 && errno != ENOENT) return Errno(old_);
        if (::link(path_.c_str(), old_.c_str()) != 0) return Errno(old_);
        if (::rename(staged.c_str(), path_.c_str()) != 0) {
            const DiskStatus failed = Errno(path_);
            ::unlink(old_.c_str());
            return failed;
        }
        FlushFolderOf(path_);
        return {};
    }

    DiskStatus PutBack() override
    {
        if (::rename(old_.c_str(), path_.c_str()) != 0) return Errno(old_);
        FlushFolderOf(path_);
        return {};
    }

    bool HasOldCopy() override
    {
        struct stat st {};
        return ::lstat(old_.c_str(), &st) == 0;
    }

    DiskStatus RemoveOldCopy() override
    {
        if (::unlink(old_.c_str()) != 0) return errno == ENOENT ? DiskStatus{DiskError::NotFound, old_} : Errno(old_);
        return {};
    }

    std::string Path() override { return path_; }
    std::string OldCopyPath() override { return old_; }

private:
    std::string path_;
    std::string old_;
};

class LinuxHandedOverProgram : public HandedOverProgram {
public:
    explicit LinuxHandedOverProgram(pid_t pid) : pid_(pid) {}

    std::optional<ProcessEnd> Poll() override
    {
        if (end_ || pid_ <= 0) return end_;
        int status = 0;
        pid_t got;
        while ((got = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {}
        if (got == 0) return std::nullopt;
        pid_ = -1;
        end_ = got < 0 ? ProcessEnd{true, 0, "lost"} : From(status);
        return end_;
    }

    void Stop() override
    {
        if (pid_ <= 0) return;
        // Our child, not yet reaped: its number cannot belong to another.
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        pid_ = -1;
        end_ = From(status);
    }

private:
    static ProcessEnd From(int status)
    {
        if (WIFSIGNALED(status))
            return {true, static_cast<std::uint32_t>(WTERMSIG(status)), ::strsignal(WTERMSIG(status))};
        return {false, static_cast<std::uint32_t>(WEXITSTATUS(status)), {}};
    }

    pid_t pid_;
    std::optional<ProcessEnd> end_;
};

std::vector<std::string> OwnArguments()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = all.find('\0', at);
        arguments.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return arguments;
}

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

const char* ProgramBuildName()
{
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#else
    return "linux";
#endif
}

std::unique_ptr<ProgramFile> OpenProgramFile(const std::string& programPath)
{
    return std::make_unique<LinuxProgramFile>(programPath);
}

std::unique_ptr<HandedOverProgram> StartHandedOver(const std::string& programPath, const Handover& handover,
                                                   std::string& error)
{
    std::vector<std::string> arguments = OwnArguments();
    if (arguments.empty()) arguments.push_back(programPath);
    arguments.front() = programPath;

    const int guard = linux_os::GuardDescriptor();
    std::vector<std::string> environment;
    const std::string prefix = std::string(handover::kVariable) + "=";
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) environment.emplace_back(*e);
    environment.push_back(prefix + handover::Format(handover, guard >= 0 ? kInheritedGuardFd : -1));

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Only the standard descriptors and the guard's: the GUI libraries open
    // some without close-on-exec, and the new copy opens its own.
    if (guard >= 0) posix_spawn_file_actions_adddup2(&actions, guard, kInheritedGuardFd);
    posix_spawn_file_actions_addclosefrom_np(&actions, guard >= 0 ? kInheritedGuardFd + 1 : kInheritedGuardFd);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    pid_t pid = -1;
    const int result = ::posix_spawn(&pid, programPath.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        error = std::strerror(result);
        return nullptr;
    }
    if (guard >= 0) linux_os::MarkGuardHandedOver();
    return std::make_unique<LinuxHandedOverProgram>(pid);
}

const std::optional<Handover>& StartedByHandover()
{
    static const std::optional<Handover> handover = []() -> std::optional<Handover> {
        const char* value = std::getenv(handover::kVariable);
        if (value == nullptr) return std::nullopt;
        const std::optional<handover::HandoverText> read = handover::Parse(value);
        // Neither the game nor the browser's processes take it further.
        ::unsetenv(handover::kVariable);
        if (!read) return std::nullopt;
        if (read->guard >= 0 && read->guard <= INT_MAX) {
            // Not passed on to anything this copy starts.
            const int guard = static_cast<int>(read->guard);
            ::fcntl(guard, F_SETFD, FD_CLOEXEC);
            linux_os::SetInheritedGuard(guard);
        }
        return read->handover;
    }();
    return handover;
}

namespace {

// Read as the program starts, before GTK or anything else may start a helper
// process: the inherited guard gets close-on-exec at once, so that no helper
// (a session bus started on demand, say) keeps holding the guard after this
// copy ends.
[[maybe_unused]] const bool handoverReadAtStart = StartedByHandover().has_value();

}  // namespace

bool CreateHandoverMarker(const std::string& markerPath)
{
    linux_os::UniqueFd file(::open(markerPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644));
    return file.Valid();
}

}  // namespace platform

namespace platform::linux_os {

namespace {

int guardFd = -1;
bool handedOver = false;
int inheritedGuard = -1;

}  // namespace

void SetGuardDescriptor(int fd) { guardFd = fd; }
void ClearGuardDescriptor(int fd)
{
    if (guardFd == fd) guardFd = -1;
}
int GuardDescriptor() { return guardFd; }
void MarkGuardHandedOver() { handedOver = true; }
bool GuardHandedOver() { return handedOver; }
int TakeInheritedGuard() { return std::exchange(inheritedGuard, -1); }
void SetInheritedGuard(int fd) { inheritedGuard = fd; }

}  // namespace platform::linux_os
