// The platform layer on Win32: the ANSI calls of the system, one per
// operation, with the system's own version library.
#pragma once

#include "platform/Platform.h"

namespace platform::windows {

class WinPlatform : public Platform {
public:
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
};

}  // namespace platform::windows
