#include "launcher/Actions.h"

#include "platform/Platform.h"

namespace launcher {

int ShellOpen(const std::string& fileName, const std::string& parameters, const std::string& directory, int showCommand)
{
    return platform::Current().ShellOpenDefault(fileName, parameters, directory, showCommand);
}

namespace {

std::string Sentence(std::string text)
{
    if (text.empty() || text.back() != '.') text += '.';
    return text;
}

}  // namespace

std::string GameStartFailureText(const platform::ProcessStart& failure, const std::string& settingsFileName)
{
    using Step = platform::ProcessStart::Step;
    const std::string where = " in the [Linux] section of " + settingsFileName + ".";
    switch (failure.failedStep) {
    case Step::Wine:
        return Sentence("The game could not be started with the Wine command \"" + failure.command +
                        "\": " + failure.reason) +
               "\n\nInstall Wine, or set the Wine command with the key Wine" + where;
    case Step::Wrapper:
        return Sentence("The game could not be started with the wrapper command \"" + failure.command +
                        "\": " + failure.reason) +
               "\n\nInstall it, or correct the key Wrapper" + where;
    case Step::Game: break;
    }
    return Sentence("The game could not be started from \"" + failure.command + "\": " + failure.reason);
}

platform::ProcessStart StartGame(const std::string& gameExePath, const platform::GameLaunchOptions& options)
{
    return platform::Current().StartProcess(gameExePath, "\"" + gameExePath + "\"", options);
}

}  // namespace launcher
