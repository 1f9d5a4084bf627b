/*
 * Turns the launcher's settings into an argument list without starting anything. Setting paths are
 * resolved against the home folder or the launcher's folder. BuildGameCommand puts the wrapper
 * words first, then Wine unless the game is native, then the game's path and its extra arguments.
 * WineRunsOnly64Bit judges a Wine install only by where its real file lies and which sibling files
 * and folders exist. WithVariable edits a copy of an environment list for the start.
 */
#include "platform/linux/GameCommand.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace platform::linux_os {

namespace {

std::string FolderWithSeparator(const std::string& folder)
{
    // An empty folder stays empty, so a relative value is then left relative; "/opt" becomes
    // "/opt/", and "/opt/" stays as it is.
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

LaunchEnvironment CurrentLaunchEnvironment() { return {Environment("HOME"), Environment("WINE")}; }

std::string ResolveSettingPath(const std::string& value, const std::string& launcherFolder, const std::string& home)
{
    if (value.empty() || value.front() == '/') return value;
    // Only "~" and "~/..." mean home; "~user/x" is taken as relative to the launcher's folder.
    if (value == "~") return home;
    // For example, "~/bin/wine" with home "/home/u" gives "/home/u/bin/wine".
    if (value.compare(0, 2, "~/") == 0) return FolderWithSeparator(home) + value.substr(2);
    return FolderWithSeparator(launcherFolder) + value;
}

std::string ResolveCommand(const std::string& word, const std::string& launcherFolder, const std::string& home)
{
    // A bare "~" holds no "/" and so stays "~" here.
    if (word.find('/') == std::string::npos) return word;
    return ResolveSettingPath(word, launcherFolder, home);
}

GameCommand BuildGameCommand(const GameLaunchOptions& options, const std::string& gamePath, bool native,
                             const LaunchEnvironment& environment)
{
    GameCommand command;
    const auto& folder = options.launcherFolder;
    const auto& home = environment.home;
    // Only the first wrapper word is a command to resolve; the words after it are that command's
    // own arguments and pass unchanged.
    for (std::size_t i = 0; i < options.wrapper.size(); ++i)
        command.arguments.push_back(i == 0 ? ResolveCommand(options.wrapper[i], folder, home) : options.wrapper[i]);
    if (!native) {
        // The settings win over $WINE, and plain "wine" is looked up on PATH last.
        const std::string& wine = !options.wine.empty()       ? options.wine
                                  : !environment.wine.empty() ? environment.wine
                                                              : "wine";
        command.arguments.push_back(ResolveCommand(wine, folder, home));
        // The wrapper's command comes first, so this records which Wine the wrapper in turn runs.
        if (!options.wrapper.empty()) command.wineBehindWrapper = command.arguments.back();
        if (!options.winePrefix.empty()) command.winePrefix = ResolveSettingPath(options.winePrefix, folder, home);
    }
    command.firstStep = !options.wrapper.empty() ? ProcessStart::Step::Wrapper
                        : native                 ? ProcessStart::Step::Game
                                                 : ProcessStart::Step::Wine;
    // The final order is: the wrapper words, then Wine, then the game's path, then the game's
    // extra arguments.
    command.arguments.push_back(gamePath);
    command.arguments.insert(command.arguments.end(), options.arguments.begin(), options.arguments.end());
    return command;
}

namespace {

bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    // "/usr/bin/wine" gives "/usr/bin"; "/wine" and a path without any "/" both give "/".
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// Without a "/", npos + 1 wraps to 0, so the whole text is the name.
std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

bool DebianLoaderLacks32Bit(const std::string& loaders)
{
    return IsFile(loaders + "/wine64") && !IsFile(loaders + "/wine");
}

}  // namespace

bool WineRunsOnly64Bit(const std::string& winePath)
{
    // Links are followed so that the install is judged by its real location; a path that cannot be
    // resolved counts as not 64-bit only.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(winePath.c_str(), nullptr), &std::free);
    if (!real) return false;
    const std::string path = real.get();
    const std::string name = NameOf(path);
    const std::string folder = FolderOf(path);
    // For example, "/usr/lib/wine/wine64" checks the folder "/usr/lib/wine" for its loaders.
    if (name == "wine64" && NameOf(folder) == "wine" && NameOf(FolderOf(folder)) == "lib")
        return DebianLoaderLacks32Bit(folder);
    if (NameOf(folder) != "bin") return false;
    const std::string prefix = FolderOf(folder);
    if ((name == "wine" || name == "wine-stable") && DebianLoaderLacks32Bit(prefix + "/lib/wine")) return true;
    bool has64 = false;
    // Finding an i386-windows folder in any of the three places ends the check with false.
    for (const char* lib : {"/lib/wine", "/lib64/wine", "/lib32/wine"}) {
        if (IsFolder(prefix + lib + "/i386-windows")) return false;
        has64 = has64 || IsFolder(prefix + lib + "/x86_64-windows");
    }
    return has64;
}

std::vector<std::string> WithVariable(std::vector<std::string> environment, const std::string& name,
                                      const std::string& value)
{
    const std::string prefix = name + "=";
    for (std::string& entry : environment) {
        // The "=" in the prefix keeps "WINE" from matching "WINEPREFIX=..."; only the first match
        // is replaced.
        if (entry.compare(0, prefix.size(), prefix) == 0) {
            entry = prefix + value;
            return environment;
        }
    }
    environment.push_back(prefix + value);
    return environment;
}

}  // namespace platform::linux_os
