// The platform layer on Win32: the wide (UTF-16) calls of the system, one
// per operation, with the system's own version library. The launcher's
// texts stay UTF-8; they are converted at each call (WinText.h), so that a
// game folder of any name works under any ANSI code page.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include "platform/Platform.h"

namespace platform::windows {

// CreateProcess's refusal of a program that asks for administrator rights;
// MinGW-w64's winerror.h (10.0) does not name it.
inline constexpr DWORD kErrorElevationRequired = 740;

// The two calls that create the game's process, replaceable so that tests
// can play the system's answers (a game that asks for elevation, a player
// who declines it).
struct ProcessCreation {
    decltype(&::CreateProcessW) createProcess = &::CreateProcessW;
    decltype(&::ShellExecuteExW) shellExecute = &::ShellExecuteExW;
};

class WinPlatform : public Platform {
public:
    explicit WinPlatform(ProcessCreation calls = {}) : calls_(calls) {}

    std::string ModuleFileName() override;
    void SelectNewestBrowserMode(const std::string& programFileName) override;
    bool IsFolderSeparator(char c) const override;

    std::optional<std::uint32_t> FindEntry(const std::string& path) override;
    std::optional<std::uint32_t> AttributesOf(const std::string& path) override;
    bool ChangeDirectory(const std::string& path) override;
    std::string CurrentDirectory() override;
    std::vector<DirectoryEntry> ListCurrentDirectory() override;

    std::string ReadProfileString(const std::string& section, const std::string& key, const std::string& fallback,
                                  const std::string& path) override;
    int ReplaceFileContent(const std::string& path, const std::string& bytes) override;

    ProcessStart StartProcess(const std::string& applicationPath, const std::string& commandLine,
                              const GameLaunchOptions& options) override;
    int ShellOpenDefault(const std::string& file, const std::string& parameters, const std::string& directory,
                         int showCommand) override;

    NamedObjectResult OpenNamedObject(const std::string& name) override;

    std::optional<VersionStrings> ReadVersionStrings(const std::string& path) override;

private:
    ProcessStart StartElevated(const std::string& applicationPath, const std::string& commandLine,
                               const GameLaunchOptions& options);

    ProcessCreation calls_;
};

}  // namespace platform::windows
