// An in-memory platform for unit tests: a small Windows-like file system
// (paths with '\' separators, '/' accepted, names matched without regard to
// case), recorded process starts and shell calls, named objects shared by
// every fake in the process, and version data given per file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace platform::testing {

struct StartedProcess {
    std::string applicationPath;
    std::string commandLine;
    std::string currentDirectory;
    GameLaunchOptions options;
};

struct ShellCall {
    std::string file, parameters, directory;
    int showCommand = 0;
};

// What a fake file's version resource answers.
struct FakeVersion {
    std::vector<std::uint32_t> translations{0x04E40409};
    // Per translation code ("040904E4"), key → value.
    std::map<std::string, std::map<std::string, std::string>> strings;
    std::vector<std::uint8_t> fixedInfo;  // 52 bytes when present
};

// A started program that a test ends, or makes print, when it likes.
struct FakeProgram : StartedProgram {
    std::optional<ProcessEnd> Poll() override { return end; }
    std::string ErrorOutputTail() override { return errorOutput; }

    std::optional<ProcessEnd> end;  // nothing while it runs
    std::string errorOutput;
};

class FakePlatform : public Platform {
public:
    FakePlatform();
    ~FakePlatform() override;

    // --- Setting up the file system ---
    void AddFolder(const std::string& path, std::uint32_t extraAttributes = 0);
    void AddFile(const std::string& path, const std::string& bytes = {}, std::uint32_t attributes = faArchive);
    void Remove(const std::string& path);
    bool Exists(const std::string& path) const;
    std::optional<std::string> FileContent(const std::string& path) const;
    // A folder into which nothing may be written.
    void ProtectFolder(const std::string& path) { protectedFolders_.insert(Key(path)); }
    // The profile file at `path` answers these values (section and key are
    // matched without regard to case; no parsing is involved).
    void SetProfileValue(const std::string& path, const std::string& section, const std::string& key,
                         const std::string& value);
    void SetVersion(const std::string& path, FakeVersion version) { versions_[Key(path)] = std::move(version); }
    // The next replacement fails with this code and changes nothing.
    void FailNextWrite(int code) { failNextWrite_ = code; }

    std::string moduleFileName = "C:\\Games\\World of Warcraft\\Launcher.exe";
    std::vector<StartedProcess> startedProcesses;
    // The program of each start that succeeded, in order.
    std::vector<std::shared_ptr<FakeProgram>> programs;
    // What a start of a file that is missing (or a folder) answers.
    ProcessStart failedStart{false, ProcessStart::Step::Game, {}, "The system cannot find the file specified."};
    std::vector<ShellCall> shellCalls;
    std::vector<std::string> profileReads;      // "path|section|key"
    std::vector<std::string> versionReads;      // paths whose version data was read
    std::vector<std::string> directoryChanges;  // every ChangeDirectory argument
    bool failNamedObjects = false;

    // --- Platform ---
    std::string ModuleFileName() override { return moduleFileName; }
    bool IsFolderSeparator(char c) const override { return c == '\\' || c == ':'; }
    std::optional<std::uint32_t> FindEntry(const std::string& path) override;
    std::optional<std::uint32_t> AttributesOf(const std::string& path) override;
    bool ChangeDirectory(const std::string& path) override;
    std::string CurrentDirectory() override { return cwd_; }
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

    // Normalised form of a path: '/' as '\', runs of separators as one,
    // upper case. Also the key of the in-memory tables.
    static std::string Key(const std::string& path);

private:
    struct Entry {
        std::string name;  // the entry's own spelling
        std::uint32_t attributes = 0;
        std::string bytes;
    };
    std::string Absolute(const std::string& path) const;
    static std::string ParentKey(const std::string& key);
    const Entry* Find(const std::string& path) const;

    std::map<std::string, Entry> entries_;  // by Key
    std::vector<std::string> order_;        // creation order of keys, the listing order
    std::set<std::string> protectedFolders_;
    std::map<std::string, std::map<std::string, std::string>> profiles_;  // key → "SECTION\nKEY" → value
    std::map<std::string, FakeVersion> versions_;
    std::string cwd_ = "C:\\";
    int failNextWrite_ = 0;
};

// Installs a platform for the lifetime of a test and removes it after.
class ScopedPlatform {
public:
    explicit ScopedPlatform(Platform& p) { Install(&p); }
    ~ScopedPlatform() { Install(nullptr); }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;
};

}  // namespace platform::testing
