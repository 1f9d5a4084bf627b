#include "platform/linux/DetachedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/linux/UniqueFd.h"

extern char** environ;

namespace platform::linux_os {

namespace {

bool IsExecutableFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

// The highest descriptor number that may be open, for systems that lack
// close_range. Worked out before the fork: the child may only make
// async-signal-safe calls.
int HighestPossibleDescriptor()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 65536)
        return 65535;
    return static_cast<int>(limit.rlim_cur) - 1;
}

// Everything from descriptor 3 on is closed by the exec; the standard
// descriptors stay, as the game expects them.
void CloseDescriptorsOnExec(int highest)
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    for (int fd = 3; fd <= highest; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

// Ignored signals and the blocked set survive an exec; the game starts with
// the defaults.
void ResetSignals()
{
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &defaults, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The watcher keeps only its status pipe: the named object's socket or a
// pipe of the launcher's own caller must not stay open in it.
void CloseAllBut(int keep, int highest)
{
    if (::close_range(0, static_cast<unsigned>(keep) - 1, 0) == 0 &&
        ::close_range(static_cast<unsigned>(keep) + 1, ~0U, 0) == 0)
        return;
    for (int fd = 0; fd <= highest; ++fd)
        if (fd != keep) ::close(fd);
}

[[noreturn]] void ReportAndExit(int reportFd, int error)
{
    while (::write(reportFd, &error, sizeof error) < 0 && errno == EINTR) {}
    ::_exit(127);
}

// Runs in the grandchild: only async-signal-safe calls from here on. Tries
// the candidates as the shell's lookup does: a file that is missing (or lies
// below something that is no folder) sends it on to the next folder, a file
// it may not run is remembered, anything else ends the search.
[[noreturn]] void ExecGame(char* const* candidates, char* const* argv, char* const* envp, int reportFd, int errorOutput,
                           int highestFd)
{
    ::setsid();
    ResetSignals();
    if (errorOutput >= 0 && ::dup2(errorOutput, STDERR_FILENO) < 0) ReportAndExit(reportFd, errno);
    CloseDescriptorsOnExec(highestFd);
    int error = ENOENT;
    bool denied = false;
    for (char* const* file = candidates; *file != nullptr; ++file) {
        ::execve(*file, argv, envp);
        error = errno;
        if (error == EACCES) denied = true;
        if (error != ENOENT && error != ENOTDIR && error != EACCES) break;
    }
    if (denied && (error == ENOENT || error == ENOTDIR)) error = EACCES;
    ReportAndExit(reportFd, error);
}

std::vector<char*> Pointers(const std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (const std::string& t : texts) pointers.push_back(const_cast<char*>(t.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

bool IsNativeExecutable(const std::string& path)
{
    // Never wait on a pipe or a device that took the program's place.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.Valid()) return false;
    struct stat st;
    if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    unsigned char magic[4] = {};
    ssize_t n;
    while ((n = ::read(file.Get(), magic, sizeof magic)) < 0 && errno == EINTR) {}
    if (n == 4 && std::memcmp(magic,
                              "\x7f"
                              "ELF",
                              4) == 0)
        return true;
    return n >= 2 && magic[0] == '#' && magic[1] == '!' && IsExecutableFile(path);
}

std::vector<std::string> ExecCandidates(const std::string& command)
{
    if (command.empty()) return {};
    if (command.find('/') != std::string::npos) return {command};
    const char* path = std::getenv("PATH");
    const std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::vector<std::string> candidates;
    std::size_t pos = 0;
    while (pos <= folders.size()) {
        std::size_t end = folders.find(':', pos);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(pos, end - pos);
        pos = end + 1;
        candidates.push_back((folder.empty() ? "." : folder) + "/" + command);
    }
    return candidates;
}

std::string FindOnPath(const std::string& program)
{
    for (const std::string& candidate : ExecCandidates(program))
        if (IsExecutableFile(candidate)) return candidate;
    return {};
}

std::vector<std::string> CurrentEnvironment()
{
    std::vector<std::string> entries;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) entries.emplace_back(*e);
    return entries;
}

DetachedWatch::~DetachedWatch()
{
    if (watcher_ <= 0) return;
    // The watcher is our child, not yet reaped: its pid cannot have gone to
    // another process.
    ::kill(watcher_, SIGKILL);
    ReapWatcher();
}

void DetachedWatch::ReapWatcher()
{
    int ignored = 0;
    while (::waitpid(watcher_, &ignored, 0) < 0 && errno == EINTR) {}
    watcher_ = -1;
}

std::optional<int> DetachedWatch::EndStatus()
{
    if (endStatus_ || watcher_ <= 0) return endStatus_;
    int status = 0;
    ssize_t n;
    while ((n = ::read(status_.Get(), &status, sizeof status)) < 0 && errno == EINTR) {}
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::nullopt;
    // The watcher ends right after its report; a watcher that ended without
    // one (killed from outside), or a pipe that cannot be read, leaves the
    // program unwatched.
    if (n < 0) ::kill(watcher_, SIGKILL);
    ReapWatcher();
    if (n == sizeof status) endStatus_ = status;
    return endStatus_;
}

// The launcher forks a watcher, which forks the program and waits for it.
// Two close-on-exec pipes: the report pipe tells whether the exec itself
// worked (it closes without a word on success and carries the errno
// otherwise), the status pipe carries the program's wait status once it
// ends. The watcher closes its copy of the report pipe at once, so the
// launcher waits only for the exec. Everything the children need is made
// before the fork: they may only make async-signal-safe calls.
DetachedStart StartDetached(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                            int errorOutput)
{
    if (arguments.empty()) return {ENOENT, nullptr};
    const std::vector<std::string> files = ExecCandidates(arguments.front());
    if (files.empty()) return {ENOENT, nullptr};
    std::vector<char*> candidates = Pointers(files);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    const int highestFd = HighestPossibleDescriptor();

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {errno, nullptr};
    UniqueFd reportRead(pipeFds[0]);
    UniqueFd reportWrite(pipeFds[1]);
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return {errno, nullptr};
    UniqueFd statusRead(pipeFds[0]);
    UniqueFd statusWrite(pipeFds[1]);

    const pid_t watcher = ::fork();
    if (watcher < 0) return {errno, nullptr};
    if (watcher == 0) {
        ResetSignals();
        const pid_t program = ::fork();
        if (program < 0) ReportAndExit(reportWrite.Get(), errno);
        if (program == 0)
            ExecGame(candidates.data(), argv.data(), envp.data(), reportWrite.Get(), errorOutput, highestFd);
        CloseAllBut(statusWrite.Get(), highestFd);
        int status = 0;
        while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {}
        while (::write(statusWrite.Get(), &status, sizeof status) < 0 && errno == EINTR) {}
        ::_exit(0);
    }
    reportWrite.Close();
    statusWrite.Close();

    int error = 0;
    ssize_t n;
    while ((n = ::read(reportRead.Get(), &error, sizeof error)) < 0 && errno == EINTR) {}
    auto watch = std::make_unique<DetachedWatch>(watcher, std::move(statusRead));
    if (n == 0) return {0, std::move(watch)};
    // The exec failed: nothing to watch.
    watch.reset();
    return {n == sizeof error && error != 0 ? error : ECHILD, nullptr};
}

}  // namespace platform::linux_os
