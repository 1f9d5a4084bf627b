#include "platform/linux/LinuxPlatform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/ProgramUpdate.h"
#include "platform/common/PeVersionResource.h"
#include "platform/common/ProfileReader.h"
#include "platform/linux/AbstractSocketObject.h"
#include "platform/linux/AtomicFileReplacement.h"
#include "platform/linux/CaseInsensitivePath.h"
#include "platform/linux/DesktopShell.h"
#include "platform/linux/DetachedProcess.h"
#include "platform/linux/GameCommand.h"
#include "platform/linux/GameOutputLog.h"
#include "platform/linux/HandoverGuard.h"
#include "platform/linux/RuntimeFolderObject.h"
#include "platform/linux/UniqueFd.h"

namespace platform::linux_os {

namespace {

std::string LastComponent(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.find_last_of('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// The entry a link leads to; a broken link is reported as itself.
bool StatFollowingLinks(const std::string& path, struct stat& st)
{
    return ::stat(path.c_str(), &st) == 0 || ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::uint32_t> AttributesOfResolved(const std::string& resolved)
{
    struct stat st;
    if (resolved.empty() || !StatFollowingLinks(resolved, st)) return std::nullopt;
    return AttributesFromMode(LastComponent(resolved), st.st_mode);
}

}  // namespace

std::uint32_t AttributesFromMode(const std::string& name, unsigned mode)
{
    std::uint32_t attributes = S_ISDIR(mode) ? faDirectory : faArchive;
    if (IsReadOnlyMode(mode)) attributes |= faReadOnly;
    if (!name.empty() && name.front() == '.' && name != "." && name != "..") attributes |= faHidden;
    return attributes;
}

std::string LinuxPlatform::ModuleFileName()
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buffer.size()) {
            // Once the launcher's own update renamed a new program over the
            // running one, the kernel names the running file "... (deleted)";
            // the program's name is still where this copy lives (and holds
            // this very program again after a failed update is put back).
            std::string path = buffer.substr(0, static_cast<std::size_t>(n));
            constexpr std::string_view kDeleted = " (deleted)";
            if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
            return path;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string LinuxPlatform::SettingsFileStem(const std::string& programFileName) const
{
    // Linux programs carry no extension: the settings file is the program's
    // whole name followed by ".ini" (Launcher reads Launcher.ini).
    return programFileName;
}

// A file search for one name finds no entry for a path that ends in a
// separator, as on Windows; the attribute query does.
std::optional<std::uint32_t> LinuxPlatform::FindEntry(const std::string& path)
{
    if (path.empty() || path.back() == '/' || path.back() == '\\') return std::nullopt;
    return AttributesOfResolved(ResolvePathIgnoringCase(path));
}

std::optional<std::uint32_t> LinuxPlatform::AttributesOf(const std::string& path)
{
    return AttributesOfResolved(ResolvePathIgnoringCase(path));
}

bool LinuxPlatform::ChangeDirectory(const std::string& path)
{
    const std::string resolved = ResolvePathIgnoringCase(path);
    return !resolved.empty() && ::chdir(resolved.c_str()) == 0;
}

std::string LinuxPlatform::CurrentDirectory()
{
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string();
}

namespace {

// Windows' file systems list a folder sorted by name, letter case ignored
// (names compared as upper case, character by character), with "." and ".."
// first. Linux lists in whatever order the file system keeps (on tmpfs the
// newest entry first), which would let the file system pick the locale when
// a game folder holds several. Beyond ASCII, names compare by code point.
bool ListedBefore(const std::string& a, const std::string& b)
{
    const auto rank = [](const std::string& name) { return name == "." ? 0 : name == ".." ? 1 : 2; };
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    const auto upper = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'a' && u <= 'z') ? u - 'a' + 'A' : u;
    };
    const auto folded = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                     [&](char x, char y) { return upper(x) < upper(y); });
    if (folded) return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                     [&](char x, char y) { return upper(x) < upper(y); }))
        return false;
    return a < b;  // names that differ in case alone: still one fixed order
}

}  // namespace

std::vector<DirectoryEntry> LinuxPlatform::ListCurrentDirectory()
{
    std::vector<DirectoryEntry> entries;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("."), &::closedir);
    if (!dir) return entries;
    while (const dirent* entry = ::readdir(dir.get())) {
        struct stat st;
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) != 0 &&
            ::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // gone since the folder was read
        entries.push_back({entry->d_name, AttributesFromMode(entry->d_name, st.st_mode)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return ListedBefore(a.name, b.name); });
    return entries;
}

std::string LinuxPlatform::ReadProfileString(const std::string& section, const std::string& key,
                                             const std::string& fallback, const std::string& path)
{
    // The reader every system shares. Its values are the launcher's texts
    // here as they stand: UTF-8 from a file with a byte-order mark, the
    // file's own bytes otherwise, which the window reads as UTF-8 where they
    // are well-formed and in the Windows code page where not
    // (platform/common/LauncherText.h).
    return ini::ReadProfileValue(ResolvePathIgnoringCase(path), section, key, fallback).text;
}

int LinuxPlatform::ReplaceFileContent(const std::string& path, const std::string& bytes)
{
    return ReplaceFileAtomically(ResolvePathIgnoringCase(path), bytes);
}

namespace {

// The started command, watched through its watcher process, with the log
// that holds its standard error (when one could be had).
class LinuxStartedProgram final : public StartedProgram {
public:
    LinuxStartedProgram(std::unique_ptr<DetachedWatch> watch, std::unique_ptr<GameOutputLog> log)
        : watch_(std::move(watch)), log_(std::move(log))
    {
    }
    ~LinuxStartedProgram() override { PassOn(); }
    LinuxStartedProgram(const LinuxStartedProgram&) = delete;
    LinuxStartedProgram& operator=(const LinuxStartedProgram&) = delete;

    std::optional<ProcessEnd> Poll() override
    {
        PassOn();
        const std::optional<int> status = watch_->EndStatus();
        if (!status) return std::nullopt;
        PassOn();
        if (WIFSIGNALED(*status)) {
            const char* name = ::strsignal(WTERMSIG(*status));
            return ProcessEnd{true, static_cast<std::uint32_t>(WTERMSIG(*status)), name != nullptr ? name : ""};
        }
        return ProcessEnd{false, static_cast<std::uint32_t>(WEXITSTATUS(*status)), {}};
    }

    std::string ErrorOutputTail() override { return log_ ? log_->Tail(kTailBytes) : std::string(); }

private:
    // Twice what a box shows, so that it can start at a line's beginning.
    static constexpr std::size_t kTailBytes = 4096;

    // Whoever started the launcher from a terminal sees the start's output
    // as before, while the launcher is there to pass it on.
    void PassOn()
    {
        if (log_) log_->PassOn(STDERR_FILENO);
    }

    std::unique_ptr<DetachedWatch> watch_;
    std::unique_ptr<GameOutputLog> log_;
};

// The file a command word names, as an exec would find it: the path itself,
// or the first executable file of that name on PATH; empty when there is
// none.
std::string CommandFile(const std::string& command)
{
    return command.find('/') == std::string::npos ? FindOnPath(command) : command;
}

bool IsFolderPath(const std::string& path)
{
    struct stat st;
    return path.find('/') != std::string::npos && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// The command line matters on Windows only: a Linux program gets its
// arguments one by one. A failure names the command that was tried and the
// step of the start it belongs to, for the player to mend the setting.
ProcessStart LinuxPlatform::StartProcess(const std::string& applicationPath, const std::string& /*commandLine*/,
                                         const GameLaunchOptions& options)
{
    auto failed = [](ProcessStart::Step step, const std::string& command, int error) {
        return ProcessStart{false, step, command, std::strerror(error)};
    };
    const std::string path = ResolvePathIgnoringCase(applicationPath);
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return failed(ProcessStart::Step::Game, applicationPath, ENOENT);
    if (!S_ISREG(st.st_mode)) return failed(ProcessStart::Step::Game, path, S_ISDIR(st.st_mode) ? EISDIR : EACCES);

    const LaunchEnvironment launchEnvironment = CurrentLaunchEnvironment();
    const bool native = IsNativeExecutable(path);
    const GameCommand command = BuildGameCommand(options, path, native, launchEnvironment);
    // A folder is no program; the exec would only say "Permission denied".
    if (IsFolderPath(command.arguments.front())) return failed(command.firstStep, command.arguments.front(), EISDIR);
    // Behind a wrapper, a missing Wine would only make the wrapper fail once
    // it runs; it is looked for here instead, where the exec would look for
    // it.
    const std::string wine = !command.wineBehindWrapper.empty() ? command.wineBehindWrapper
                             : native                           ? std::string()
                                                                : command.arguments.front();
    if (!command.wineBehindWrapper.empty()) {
        const std::string found = CommandFile(wine);
        if (found.empty()) return failed(ProcessStart::Step::Wine, wine, ENOENT);
        if (IsFolderPath(found)) return failed(ProcessStart::Step::Wine, wine, EISDIR);
        if (::access(found.c_str(), X_OK) != 0) return failed(ProcessStart::Step::Wine, wine, errno);
    }
    // A Wine without 32-bit support fails on the (32-bit) client at once,
    // with nothing a player would understand; this Wine is known before it
    // runs. Only a Wine that is a file here is looked at: a wrapper may run
    // one of the same name inside a container.
    if (!wine.empty()) {
        const std::string found = CommandFile(wine);
        if (!found.empty() && pe::PeMachine(path) == pe::kMachineI386 && WineRunsOnly64Bit(found)) {
            ProcessStart refused{false, ProcessStart::Step::Wine, wine, {}};
            refused.problem = ProcessStart::Problem::WineLacks32Bit;
            return refused;
        }
    }

    std::vector<std::string> environment = CurrentEnvironment();
    if (command.winePrefix) environment = WithVariable(std::move(environment), "WINEPREFIX", *command.winePrefix);
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    std::unique_ptr<GameOutputLog> log = options.stateFolderName.empty()
                                             ? nullptr
                                             : GameOutputLog::Open(
                                                   GameOutputLogPath(options.stateFolderName, launchEnvironment.home,
                                                                     stateHome != nullptr ? stateHome : ""));
    DetachedStart run = StartDetached(command.arguments, environment, log ? log->WriteFd() : -1);
    if (log) log->CloseWriter();
    if (run.error != 0) return failed(command.firstStep, command.arguments.front(), run.error);
    ProcessStart started{true, command.firstStep, command.arguments.front(), {}};
    started.program = std::make_shared<LinuxStartedProgram>(std::move(run.watch), std::move(log));
    return started;
}

// Extra parameters and the show command concern Windows programs; the
// desktop's handlers take the address alone and show themselves as they like.
int LinuxPlatform::ShellOpenDefault(const std::string& file, const std::string& /*parameters*/,
                                    const std::string& directory, int /*showCommand*/)
{
    return OpenWithDefaultApplication(file, directory);
}

// The runtime folder is the user's own whatever network namespace a sandbox
// gives the copy; the abstract name serves sessions that have none, and those
// whose folder cannot keep the lock (read-only, or something else planted
// under the lock's name). Every copy of the user meets the same trouble there,
// so they all still meet on the abstract name.
NamedObjectResult LinuxPlatform::OpenNamedObject(const std::string& name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A copy started by the launcher's own update holds the old copy's guard
    // already: it takes it as its own instead of finding it taken.
    StartedByHandover();
    if (UniqueFd inherited(TakeInheritedGuard()); inherited.Valid() && !name.empty()) {
        struct stat st {};
        if (::fstat(inherited.Get(), &st) == 0 && S_ISSOCK(st.st_mode)) {
            NamedObjectResult result = AdoptAbstractSocketObject(std::move(inherited), name);
            if (result.object) return result;
        } else if (runtime != nullptr) {
            if (UniqueFd folder = OpenRuntimeFolder(runtime); folder.Valid()) {
                NamedObjectResult result =
                    AdoptRuntimeFolderObject(std::move(folder), runtime, name, std::move(inherited));
                if (result.object) return result;
            }
        }
    }
    if (runtime != nullptr && !name.empty()) {
        UniqueFd folder = OpenRuntimeFolder(runtime);
        if (folder.Valid()) {
            NamedObjectResult result = OpenRuntimeFolderObject(std::move(folder), runtime, name);
            if (result.object) return result;
        }
    }
    return OpenAbstractSocketObject(name);
}

std::optional<VersionStrings> LinuxPlatform::ReadVersionStrings(const std::string& path)
{
    return pe::ReadVersionStrings(ResolvePathIgnoringCase(path));
}

}  // namespace platform::linux_os

std::unique_ptr<platform::Platform> platform::CreateSystemPlatform()
{
    return std::make_unique<linux_os::LinuxPlatform>();
}
