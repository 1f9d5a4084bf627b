#include "launcher/Actions.h"

#include "platform/Platform.h"

namespace launcher {

int ShellOpen(const std::string& fileName, const std::string& parameters, const std::string& directory,
              int showCommand)
{
    return platform::Current().ShellOpenDefault(fileName, parameters, directory, showCommand);
}

void StartGame(const std::string& gameExePath)
{
    platform::Current().StartProcess(gameExePath, "\"" + gameExePath + "\"");
}

}  // namespace launcher
