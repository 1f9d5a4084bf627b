#include "platform/linux/LinuxPlatform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/common/PeVersionResource.h"
#include "platform/common/ProfileReader.h"
#include "platform/linux/AbstractSocketObject.h"
#include "platform/linux/AtomicFileReplacement.h"
#include "platform/linux/CaseInsensitivePath.h"
#include "platform/linux/DesktopShell.h"
#include "platform/linux/DetachedProcess.h"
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
        if (static_cast<std::size_t>(n) < buffer.size()) return buffer.substr(0, static_cast<std::size_t>(n));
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
    return entries;
}

std::string LinuxPlatform::ReadProfileString(const std::string& section, const std::string& key,
                                             const std::string& fallback, const std::string& path)
{
    return ini::ReadProfileString(ResolvePathIgnoringCase(path), section, key, fallback);
}

int LinuxPlatform::ReplaceFileContent(const std::string& path, const std::string& bytes)
{
    return ReplaceFileAtomically(ResolvePathIgnoringCase(path), bytes);
}

// The command line matters on Windows only: a Linux program gets its
// arguments one by one, and the game gets none besides its own path.
bool LinuxPlatform::StartProcess(const std::string& applicationPath, const std::string& /*commandLine*/)
{
    const std::string path = ResolvePathIgnoringCase(applicationPath);
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (IsNativeExecutable(path)) return StartDetached(path, {path});
    const std::string wine = FindOnPath("wine");
    if (wine.empty()) return false;
    return StartDetached(wine, {"wine", path});
}

// Extra parameters and the show command concern Windows programs; the
// desktop's handlers take the address alone and show themselves as they like.
int LinuxPlatform::ShellOpenDefault(const std::string& file, const std::string& /*parameters*/,
                                    const std::string& directory, int /*showCommand*/)
{
    return OpenWithDefaultApplication(file, directory);
}

// The runtime folder is the user's own whatever network namespace a sandbox
// gives the copy; the abstract name serves sessions that have none.
NamedObjectResult LinuxPlatform::OpenNamedObject(const std::string& name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && !name.empty()) {
        UniqueFd folder = OpenRuntimeFolder(runtime);
        if (folder.Valid()) return OpenRuntimeFolderObject(std::move(folder), runtime, name);
    }
    return OpenAbstractSocketObject(name);
}

std::uint32_t LinuxPlatform::VersionInfoSize(const std::string& path, std::uint32_t& handle)
{
    handle = 0;
    return pe::PeVersionInfoSize(ResolvePathIgnoringCase(path));
}

bool LinuxPlatform::ReadVersionInfo(const std::string& path, std::uint32_t /*handle*/, std::uint32_t size,
                                    void* block)
{
    return pe::PeReadVersionInfo(ResolvePathIgnoringCase(path), size, block);
}

bool LinuxPlatform::QueryVersionValue(void* block, const std::string& subBlock, const void** value,
                                      std::uint32_t* length)
{
    return pe::VersionBlockQuery(block, subBlock, value, length);
}

}  // namespace platform::linux_os

std::unique_ptr<platform::Platform> platform::CreateSystemPlatform()
{
    return std::make_unique<linux_os::LinuxPlatform>();
}
