// The operating system as the launcher sees it.
//
// Everything above this layer (the launcher logic, the components, the form
// library) reaches files, processes, the shell, named objects and the version
// library only through this interface. Each operating system has one
// implementation (platform/linux, platform/windows); tests install a fake
// (platform/testing).
//
// Names follow the launcher's needs, not the system calls, and deliberately
// avoid the names that <windows.h> turns into macros (CreateProcess,
// GetFileAttributes, MessageBox, ...).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/VersionStrings.h"

namespace platform {

// File attribute bits, with Windows' values, which the launcher tests.
enum FileAttribute : std::uint32_t {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSystem = 0x04,
    faVolumeLabel = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
    faNormal = 0x80,
};

struct DirectoryEntry {
    std::string name;
    std::uint32_t attributes = 0;
};

// I/O result codes of the launcher, the same on every system. Each
// implementation maps its own error codes onto these; a code that has no
// counterpart is passed on as the system's own number.
enum IoCode : int {
    ioOk = 0,
    ioFileNotFound = 2,
    ioInvalidFilename = 3,
    ioTooManyOpenFiles = 4,
    ioAccessDenied = 5,
    ioReadBeyondEnd = 100,
    ioDiskFull = 101,
    ioInvalidNumericInput = 106,
};

// A system-wide named object that marks a running copy. It stays while the
// holder keeps it and vanishes with the last holder, also after a crash.
//
// The object also carries one request between copies: a copy that finds the
// name taken asks the copy that holds it to bring its window forward, so
// that a second start is not silently lost on a player who cannot see the
// first window.
class NamedObject {
public:
    virtual ~NamedObject() = default;

    // For the copy that created the object: `call` runs on the GUI thread,
    // from its message loop, each time another copy asks this one to come
    // forward. Systems where the caller does the work itself ignore it.
    virtual void AnswerCalls(std::function<void()> call) { (void)call; }
    // For a copy that found the name taken: asks the holder to bring its
    // window forward and returns at once; false when no holder could be
    // reached (it may still be starting, or have just ended).
    virtual bool CallHolder() { return false; }
};

struct NamedObjectResult {
    // Null when the system gave no object at all; the guard then lets the
    // copy run rather than end it with nothing shown.
    std::unique_ptr<NamedObject> object;
    bool alreadyExisted = false;          // another holder had created it
};

// How the game is started where Windows programs run through Wine: the
// settings' [Linux] section as read, with the words of the two lists already
// split. An empty text means the system's default.
struct GameLaunchOptions {
    std::string launcherFolder;          // relative paths below are taken from here
    std::string wine;                    // the Wine command: a name looked up on PATH, or a path
    std::string winePrefix;              // the prefix folder
    std::vector<std::string> wrapper;    // commands put before Wine (or before a native game)
    std::vector<std::string> arguments;  // extra arguments for the game
    // The launcher's own name among the user's folders (its application id):
    // where systems that keep the game's error output aside keep it.
    std::string stateFolderName;
};

// How a started program ended: by its own exit, with its code, or stopped by
// a signal, with the signal's number; with the system's words for either
// where it has them.
struct ProcessEnd {
    bool bySignal = false;
    std::uint32_t code = 0;
    std::string meaning;
    bool Failed() const { return bySignal || code != 0; }
};

// A program just started, for the launcher to watch over its first moments.
// Letting go of it (destroying it) never touches the program: it runs on,
// on its own.
class StartedProgram {
public:
    virtual ~StartedProgram() = default;
    // Looks, without waiting, whether the program has ended and how;
    // nothing while it runs. Systems that keep its error output aside also
    // pass on to the launcher's own what it printed since the last look.
    virtual std::optional<ProcessEnd> Poll() = 0;
    // The end of what the program printed on its standard error, as it
    // stands (at most a few kilobytes, possibly starting inside a line);
    // empty where the system keeps none.
    virtual std::string ErrorOutputTail() = 0;
};

// What a process start came to. When the process could not be created,
// which command of the start it was, as tried, and the system's message for
// the error; once started, the command that runs first and its step.
struct ProcessStart {
    enum class Step { Game, Wrapper, Wine };
    // Why: the command could not be run at all (the system's reason says
    // more), the game is a 32-bit program and the Wine command runs
    // 64-bit programs only, which would fail as soon as it started, or the
    // game needs administrator rights and the player declined to give them
    // when the system asked.
    enum class Problem { NotRun, WineLacks32Bit, ElevationDeclined };
    ProcessStart() = default;
    ProcessStart(bool started, Step step, std::string command, std::string reason)
        : started(started), failedStep(step), command(std::move(command)), reason(std::move(reason))
    {
    }
    bool started = false;
    Step failedStep = Step::Game;
    std::string command;
    std::string reason;
    Problem problem = Problem::NotRun;
    // When started: the started command, to watch.
    std::shared_ptr<StartedProgram> program;
};

class Platform {
public:
    virtual ~Platform() = default;

    // --- Paths -------------------------------------------------------------

    // Full path of the running program.
    virtual std::string ModuleFileName() = 0;
    // True for the characters that end the folder part of a path
    // ('\' and ':' on Windows, '/' on Linux).
    virtual bool IsFolderSeparator(char c) const = 0;
    // The settings file's name without ".ini", from the program's file name.
    // Windows cuts the four characters of the extension (whatever they are);
    // systems whose programs carry no extension override this.
    virtual std::string SettingsFileStem(const std::string& programFileName) const
    {
        return programFileName.size() > 4 ? programFileName.substr(0, programFileName.size() - 4) : std::string();
    }

    // --- Files and folders -------------------------------------------------

    // Looks up one exact path, as a file search without wildcards would:
    // the attributes of the entry found, or nothing.
    virtual std::optional<std::uint32_t> FindEntry(const std::string& path) = 0;
    // The attributes of a path, or nothing when it cannot be had.
    virtual std::optional<std::uint32_t> AttributesOf(const std::string& path) = 0;
    virtual bool ChangeDirectory(const std::string& path) = 0;
    virtual std::string CurrentDirectory() = 0;
    // Every entry of the current directory, in the order Windows' own file
    // systems give them (by name, letter case ignored), "." and ".." included
    // where the system reports them.
    virtual std::vector<DirectoryEntry> ListCurrentDirectory() = 0;

    // Profile (INI) reading with a value buffer of 2048 characters: the value
    // of `key` in `section` of the file at `path`, or `fallback` when the key,
    // the section or the file is missing.
    virtual std::string ReadProfileString(const std::string& section, const std::string& key,
                                          const std::string& fallback, const std::string& path) = 0;

    // Replaces the whole content of the file at `path` with `bytes`, creating
    // it if needed. The replacement is atomic: on any failure the old file
    // stays as it was. Returns ioOk or an IoCode (or a system code).
    virtual int ReplaceFileContent(const std::string& path, const std::string& bytes) = 0;

    // --- Processes and shell -----------------------------------------------

    // Starts a program from its full path with the current directory of the
    // launcher; waits for nothing. `commandLine` is the
    // program's full command line (the quoted path, no arguments). `options`
    // say how to run it where Windows programs run through Wine; systems
    // that run them natively ignore them. A started program comes back to be
    // watched (on Linux the command that runs first: the wrapper, Wine or a
    // native game).
    virtual ProcessStart StartProcess(const std::string& applicationPath, const std::string& commandLine,
                                      const GameLaunchOptions& options) = 0;
    // The shell's default action on a file or an address. Returns the shell's
    // result (greater than 32 on success).
    virtual int ShellOpenDefault(const std::string& file, const std::string& parameters, const std::string& directory,
                                 int showCommand) = 0;
    // Before the first browser view: the system's browser control renders
    // the pages of the program `programFileName` (its own file name) in its
    // newest engine mode. Systems whose engine has only one mode do nothing.
    virtual void SelectNewestBrowserMode(const std::string& programFileName) { (void)programFileName; }

    // --- Single instance ---------------------------------------------------

    // Creates the named object, or opens the existing one of that name.
    virtual NamedObjectResult OpenNamedObject(const std::string& name) = 0;

    // --- Version library ---------------------------------------------------

    // The version resource of the file at `path`, read whole; nothing when
    // the file has none or cannot be read. Texts are UTF-8, as every text
    // of the launcher.
    virtual std::optional<VersionStrings> ReadVersionStrings(const std::string& path) = 0;
};

// The platform the program runs on. The program entry installs the system's
// implementation; tests install a fake.
Platform& Current();
void Install(Platform* platform);

// The system's own implementation (platform/linux or platform/windows).
std::unique_ptr<Platform> CreateSystemPlatform();

}  // namespace platform
