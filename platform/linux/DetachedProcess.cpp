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

[[noreturn]] void ReportAndExit(int reportFd, int error)
{
    while (::write(reportFd, &error, sizeof error) < 0 && errno == EINTR) {}
    ::_exit(127);
}

// Runs in the grandchild: only async-signal-safe calls from here on. Tries
// the candidates as the shell's lookup does: a file that is missing (or lies
// below something that is no folder) sends it on to the next folder, a file
// it may not run is remembered, anything else ends the search.
[[noreturn]] void ExecGame(char* const* candidates, char* const* argv, char* const* envp, int reportFd, int highestFd)
{
    ::setsid();
    ResetSignals();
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

// The launcher forks a short-lived middle process, which forks the game and
// ends at once. The launcher reaps the middle process right away; the game,
// orphaned, belongs to init from its first moment. A close-on-exec pipe
// tells whether the exec itself worked: it closes without a word on success
// and carries the errno otherwise. Everything the child needs is made
// before the fork.
int StartDetached(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    if (arguments.empty()) return ENOENT;
    const std::vector<std::string> files = ExecCandidates(arguments.front());
    if (files.empty()) return ENOENT;
    std::vector<char*> candidates = Pointers(files);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    const int highestFd = HighestPossibleDescriptor();

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return errno;
    UniqueFd reportRead(pipeFds[0]);
    UniqueFd reportWrite(pipeFds[1]);

    const pid_t middle = ::fork();
    if (middle < 0) return errno;
    if (middle == 0) {
        const pid_t game = ::fork();
        if (game < 0) ReportAndExit(reportWrite.Get(), errno);
        if (game > 0) ::_exit(0);
        ExecGame(candidates.data(), argv.data(), envp.data(), reportWrite.Get(), highestFd);
    }
    reportWrite.Close();

    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {}
    int error = 0;
    ssize_t n;
    while ((n = ::read(reportRead.Get(), &error, sizeof error)) < 0 && errno == EINTR) {}
    if (n == sizeof error) return error != 0 ? error : ECHILD;
    if (n != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return ECHILD;
    return 0;
}

}  // namespace platform::linux_os
