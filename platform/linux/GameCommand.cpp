#include "platform/linux/GameCommand.h"

#include <cstdlib>

namespace platform::linux_os {

namespace {

std::string FolderWithSeparator(const std::string& folder)
{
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
    if (value == "~") return home;
    if (value.compare(0, 2, "~/") == 0) return FolderWithSeparator(home) + value.substr(2);
    return FolderWithSeparator(launcherFolder) + value;
}

std::string ResolveCommand(const std::string& word, const std::string& launcherFolder, const std::string& home)
{
    if (word.find('/') == std::string::npos) return word;
    return ResolveSettingPath(word, launcherFolder, home);
}

GameCommand BuildGameCommand(const GameLaunchOptions& options, const std::string& gamePath, bool native,
                             const LaunchEnvironment& environment)
{
    GameCommand command;
    const auto& folder = options.launcherFolder;
    const auto& home = environment.home;
    for (std::size_t i = 0; i < options.wrapper.size(); ++i)
        command.arguments.push_back(i == 0 ? ResolveCommand(options.wrapper[i], folder, home) : options.wrapper[i]);
    if (!native) {
        const std::string& wine = !options.wine.empty()       ? options.wine
                                  : !environment.wine.empty() ? environment.wine
                                                              : "wine";
        command.arguments.push_back(ResolveCommand(wine, folder, home));
        if (!options.wrapper.empty()) command.wineBehindWrapper = command.arguments.back();
        if (!options.winePrefix.empty()) command.winePrefix = ResolveSettingPath(options.winePrefix, folder, home);
    }
    command.firstStep = !options.wrapper.empty() ? ProcessStart::Step::Wrapper
                        : native                 ? ProcessStart::Step::Game
                                                 : ProcessStart::Step::Wine;
    command.arguments.push_back(gamePath);
    command.arguments.insert(command.arguments.end(), options.arguments.begin(), options.arguments.end());
    return command;
}

std::vector<std::string> WithVariable(std::vector<std::string> environment, const std::string& name,
                                      const std::string& value)
{
    const std::string prefix = name + "=";
    for (std::string& entry : environment) {
        if (entry.compare(0, prefix.size(), prefix) == 0) {
            entry = prefix + value;
            return environment;
        }
    }
    environment.push_back(prefix + value);
    return environment;
}

}  // namespace platform::linux_os
