// The platform layer on Linux.
//
// Paths are POSIX paths. Because the game folder usually comes from a
// Windows installation, every file operation first looks the path up without
// regard to letter case when it does not exist as written. "Wow.exe" is run
// through Wine, as the settings' [Linux] section asks; web addresses go to
// the desktop's default browser.
#pragma once

#include "platform/Platform.h"

namespace platform::linux_os {

class LinuxPlatform : public Platform {
public:
    std::string ModuleFileName() override;
    bool IsFolderSeparator(char c) const override { return c == '/'; }
    // Linux programs mostly carry no extension ("Launcher" reads
    // Launcher.ini); one that does loses it ("Launcher.bin" too).
    std::string SettingsFileStem(const std::string& programFileName) const override;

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

// The attributes Windows would report for an entry called `name` with the
// mode `mode`: directory, read-only when nobody may write it, hidden for dot
// names ("." and ".." excepted), archive for every other file. Linux has no
// system files and no volume labels.
std::uint32_t AttributesFromMode(const std::string& name, unsigned mode);

}  // namespace platform::linux_os
