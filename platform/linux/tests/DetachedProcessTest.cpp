// Starting the game: from its full path, in the launcher's current directory,
// through Wine when it is a Windows program, with none of the launcher's
// descriptors and without leaving a child behind.
#include "platform/linux/DetachedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/common/PeVersionResource.h"
#include "platform/linux/GameCommand.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/tests/LinuxTestSupport.h"

namespace platform::linux_os {
namespace {

using testing::ReadFile;
using testing::ScopedCurrentDirectory;
using testing::ScopedEnvironment;
using testing::TempFolder;
using testing::WaitForFile;

const std::string kProbe = TOLV_PROCESS_PROBE;

bool HasChildren()
{
    int status;
    return !(::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD);
}

class GameStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        gameFolder = root.MakeFolder("Program Files/World of Warcraft");
        record = root / "record.txt";
    }

    // Starts the game as the launcher does: its own folder is current.
    ProcessStart Play(const std::string& exeName = "Wow.exe", GameLaunchOptions options = {})
    {
        ScopedCurrentDirectory launcherFolder(gameFolder);
        const std::string path = gameFolder + "/" + exeName;
        options.launcherFolder = gameFolder + "/";
        return os.StartProcess(path, "\"" + path + "\"", options);
    }

    TempFolder root;
    LinuxPlatform os;
    ScopedEnvironment noWineChosen{"WINE", std::nullopt};
    std::string gameFolder;
    std::string record;
};

// The current directory as the system reports it.
std::string Physical(const std::string& folder) { return std::filesystem::canonical(folder).string(); }

TEST_F(GameStart, NativeGameRunsFromItsFullPathInTheLaunchersFolder)
{
    std::filesystem::copy_file(kProbe, gameFolder + "/WoW.exe");
    ScopedEnvironment out("TOLV_PROBE_OUT", record);
    // A descriptor that a library of the launcher opened without
    // close-on-exec: the game must not get it.
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 3);

    ScopedCurrentDirectory elsewhere(root.Path());
    const bool started = Play("Wow.exe").started;
    ::close(leaky);
    ASSERT_TRUE(started);
    EXPECT_FALSE(HasChildren()) << "the game is no child of the launcher";

    const auto report = WaitForFile(record);
    ASSERT_TRUE(report) << "the game did not run";
    EXPECT_EQ(*report, "cwd=" + Physical(gameFolder) + "\nargc=1\nargv=" + gameFolder +
                           "/WoW.exe\nsessionLeader=yes\nfds=0,1,2\n");
}

// What runs the file: Linux itself for native programs, Wine for the rest. A
// stand-in "wine" on PATH and native scripts write down how they were run.
struct RunnerCase {
    const char* name;
    std::string content;
    mode_t mode;
    const char* ranBy;
};

const std::string kScript =
    "#!/bin/sh\nprintf 'direct|%s|%s|%s\\n' \"$#\" \"$0\" \"$(pwd)\" > \"$TOLV_PROBE_OUT.part\"\n"
    "mv \"$TOLV_PROBE_OUT.part\" \"$TOLV_PROBE_OUT\"\n";

const RunnerCase kRunnerCases[] = {
    {"ExecutableScriptRunsDirectly", kScript, 0755, "direct"},
    {"ScriptWithoutExecutePermissionGoesToWine", kScript, 0644, "wine"},
    {"WindowsProgramGoesToWine", std::string("MZ\x90\0\3\0\0\0", 8), 0644, "wine"},
    {"ExecutableWindowsProgramGoesToWine", std::string("MZ\x90\0\3\0\0\0", 8), 0755, "wine"},
    {"EmptyFileGoesToWine", "", 0644, "wine"},
};

class GameRunner : public GameStart, public ::testing::WithParamInterface<RunnerCase> {};

TEST_P(GameRunner, IsChosenByTheFilesKind)
{
    const std::string bin = root.MakeFolder("bin");
    root.Write("bin/wine",
               "#!/bin/sh\nprintf 'wine|%s|%s|%s\\n' \"$#\" \"$1\" \"$(pwd)\" > \"$TOLV_PROBE_OUT.part\"\n"
               "mv \"$TOLV_PROBE_OUT.part\" \"$TOLV_PROBE_OUT\"\n",
               0755);
    ScopedEnvironment path("PATH", bin + ":/usr/bin:/bin");
    ScopedEnvironment out("TOLV_PROBE_OUT", record);
    root.Write("Program Files/World of Warcraft/Wow.exe", GetParam().content, GetParam().mode);

    ASSERT_TRUE(Play().started);
    const auto report = WaitForFile(record);
    ASSERT_TRUE(report);
    const std::string exe = gameFolder + "/Wow.exe";
    EXPECT_EQ(*report, std::string(GetParam().ranBy) + "|" + (GetParam().ranBy == std::string("wine") ? "1" : "0") +
                           "|" + exe + "|" + Physical(gameFolder) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, GameRunner, ::testing::ValuesIn(kRunnerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each failure names the command that was tried, the step it belongs to and
// the exec's own reason.
TEST_F(GameStart, FailuresNameTheCommandTheStepAndTheReason)
{
    const std::string emptyBin = root.MakeFolder("empty-bin");
    ScopedEnvironment path("PATH", emptyBin);
    using Step = ProcessStart::Step;
    auto expect = [&](const ProcessStart& start, Step step, const std::string& command, int error, const char* what) {
        EXPECT_FALSE(start.started) << what;
        EXPECT_EQ(start.failedStep, step) << what;
        EXPECT_EQ(start.command, command) << what;
        EXPECT_EQ(start.reason, std::strerror(error)) << what;
    };

    expect(Play("Wow.exe"), Step::Game, gameFolder + "/Wow.exe", ENOENT, "no game");
    root.MakeFolder("Program Files/World of Warcraft/Folder.exe");
    expect(Play("Folder.exe"), Step::Game, gameFolder + "/Folder.exe", EISDIR, "a folder");
    root.Write("Program Files/World of Warcraft/Windows.exe", "MZ");
    expect(Play("Windows.exe"), Step::Wine, "wine", ENOENT, "no wine on PATH");
    std::filesystem::copy_file(kProbe, gameFolder + "/NotExecutable.exe");
    ::chmod((gameFolder + "/NotExecutable.exe").c_str(), 0644);
    expect(Play("NotExecutable.exe"), Step::Game, gameFolder + "/NotExecutable.exe", EACCES,
           "an ELF program nobody may execute");

    GameLaunchOptions options;
    options.wine = "bin/wine";  // relative to the launcher's folder
    root.Write("Program Files/World of Warcraft/bin/wine", "#!/bin/sh\n", 0644);
    expect(Play("Windows.exe", options), Step::Wine, gameFolder + "/bin/wine", EACCES, "a Wine nobody may run");
    options.wine = "";
    options.wrapper = {"gamemoderun", "-x"};
    root.Write("empty-bin/wine", "#!/bin/sh\n", 0755);
    expect(Play("Windows.exe", options), Step::Wrapper, "gamemoderun", ENOENT, "no wrapper on PATH");
    root.Write("empty-bin/gamemoderun", "#!/bin/sh\nexec \"$@\"\n", 0755);
    std::filesystem::remove(emptyBin + "/wine");
    expect(Play("Windows.exe", options), Step::Wine, "wine", ENOENT, "no wine behind the wrapper");
    root.Write("empty-bin/gamemoderun", "not a program", 0755);
    root.Write("empty-bin/wine", "#!/bin/sh\n", 0755);
    expect(Play("Windows.exe", options), Step::Wrapper, "gamemoderun", ENOEXEC, "no shell runs a plain text file");
    // A folder is never taken for a program, before a wrapper or behind it.
    root.Write("empty-bin/gamemoderun", "#!/bin/sh\nexec \"$@\"\n", 0755);
    root.MakeFolder("Program Files/World of Warcraft/wine-folder");
    options.wine = "wine-folder/";
    expect(Play("Windows.exe", options), Step::Wine, gameFolder + "/wine-folder/", EISDIR, "Wine, a folder, wrapped");
    options.wrapper.clear();
    expect(Play("Windows.exe", options), Step::Wine, gameFolder + "/wine-folder/", EISDIR, "Wine, a folder");
    EXPECT_FALSE(HasChildren());
}

// --- Watching the start ------------------------------------------------------

// Looks at the program until it has ended, for a few seconds at most.
std::optional<ProcessEnd> AwaitEnd(StartedProgram& program)
{
    for (int i = 0; i < 500; ++i) {
        if (auto end = program.Poll()) return end;
        ::usleep(10000);
    }
    return std::nullopt;
}

// A Windows program's first bytes as far as the loader reads them: the
// DOS header and the COFF header's machine field.
std::string WindowsProgramFor(std::uint16_t machine)
{
    std::string bytes(64, '\0');
    bytes[0] = 'M', bytes[1] = 'Z', bytes[0x3C] = 64;
    bytes += std::string("PE\0\0", 4);
    bytes += static_cast<char>(machine & 0xFF);
    bytes += static_cast<char>(machine >> 8);
    return bytes + std::string(18, '\0');
}

class WatchedStart : public GameStart {
protected:
    void SetUp() override
    {
        GameStart::SetUp();
        root.Write("Program Files/World of Warcraft/Wow.exe", WindowsProgramFor(pe::kMachineI386));
        options.wine = root / "bin/wine";
        options.stateFolderName = "tolvendrik-launcher";
    }
    void WineDoes(const std::string& body) { root.Write("bin/wine", "#!/bin/sh\n" + body + "\n", 0755); }
    std::string Log() const { return ReadFile(root / "state/tolvendrik-launcher/game.log").value_or("(no log)"); }

    ScopedEnvironment stateHome{"XDG_STATE_HOME", root / "state"};
    GameLaunchOptions options;
};

// How the started command ended, as the launcher sees it: its exit code, or
// the signal that stopped it, and the end of what it printed on standard
// error, which the launcher's log keeps.
TEST_F(WatchedStart, TellsHowTheCommandEndedAndWhatItPrinted)
{
    struct Case {
        const char* name;
        const char* script;
        ProcessEnd end;
        const char* printed;
    } cases[] = {
        {"success", "exit 0", {false, 0, ""}, ""},
        {"failure with a message",
         "echo 'wine: could not load kernel32.dll, status c0000135' >&2; exit 1",
         {false, 1, ""},
         "wine: could not load kernel32.dll, status c0000135\n"},
        {"a signal",
         "echo 'wine: Unhandled page fault' >&2; kill -SEGV $$",
         {true, SIGSEGV, ::strsignal(SIGSEGV)},
         "wine: Unhandled page fault\n"},
    };
    for (const auto& c : cases) {
        WineDoes(c.script);
        ProcessStart start = Play("Wow.exe", options);
        ASSERT_TRUE(start.started) << c.name;
        EXPECT_EQ(start.failedStep, ProcessStart::Step::Wine) << c.name;
        EXPECT_EQ(start.command, root / "bin/wine") << c.name;
        const auto end = AwaitEnd(*start.program);
        ASSERT_TRUE(end) << c.name;
        EXPECT_EQ(end->bySignal, c.end.bySignal) << c.name;
        EXPECT_EQ(end->code, c.end.code) << c.name;
        EXPECT_EQ(end->meaning, c.end.meaning) << c.name;
        EXPECT_EQ(start.program->ErrorOutputTail(), c.printed) << c.name;
        EXPECT_EQ(Log(), c.printed) << c.name << ": the log holds this start alone";
        start.program.reset();
        EXPECT_FALSE(HasChildren()) << c.name;
    }
}

// The end of a long output: whole lines, from a line's start.
TEST_F(WatchedStart, TheTailIsTheEndOfALongOutputFromALinesStart)
{
    WineDoes("i=0; while [ $i -lt 400 ]; do echo \"fixme:line $i of the output\" >&2; i=$((i+1)); done; exit 2");
    ProcessStart start = Play("Wow.exe", options);
    ASSERT_TRUE(start.started);
    ASSERT_TRUE(AwaitEnd(*start.program));
    const std::string tail = start.program->ErrorOutputTail();
    EXPECT_LE(tail.size(), 4096u);
    EXPECT_GT(tail.size(), 2048u);
    EXPECT_EQ(tail.rfind("fixme:line ", 0), 0u) << tail.substr(0, 40);
    const std::string last = "\nfixme:line 399 of the output\n";
    EXPECT_EQ(tail.substr(tail.size() - last.size()), last);
}

// The launcher lets go after the first seconds and ends: the game runs on,
// no child of the launcher, and keeps writing to its standard error without
// a reader that could go away. While watched, what it writes also reaches
// the launcher's own standard error.
TEST_F(WatchedStart, AGameThatRunsOnOutlivesTheWatchAndKeepsWriting)
{
    const std::string pidFile = root / "pid";
    const std::string marker = root / "marker";
    // Notes its pid, waits for the file "go", then writes on; a write that
    // fails ends it before the marker.
    const std::string go = root / "go";
    // Both files are put in place whole, so that a reader never sees one
    // half-written.
    WineDoes("echo $$ > '" + pidFile + ".part'; mv '" + pidFile + ".part' '" + pidFile + "'\n" +  //
             "echo 'first words' >&2\n" +                                                        //
             "while [ ! -e '" + go + "' ]; do sleep 0.05; done\n" +                             //
             "i=0; while [ $i -lt 2000 ]; do\n" +                                               //
             "  echo \"later line $i, long after the launcher\" >&2 || exit 9; i=$((i+1))\n" +  //
             "done\necho done > '" + marker + ".part'; mv '" + marker + ".part' '" + marker + "'");
    const std::string launcherErr = root / "launcher-stderr";
    ProcessStart start = Play("Wow.exe", options);
    ASSERT_TRUE(start.started);
    ASSERT_TRUE(WaitForFile(pidFile));
    {
        const int saved = ::dup(STDERR_FILENO);
        const int file = ::open(launcherErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(file, STDERR_FILENO);
        for (int i = 0; i < 100 && ReadFile(launcherErr).value_or("").empty(); ++i) {
            EXPECT_FALSE(start.program->Poll()) << "it still runs";
            ::usleep(10000);
        }
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        ::close(file);
    }
    EXPECT_EQ(ReadFile(launcherErr), "first words\n") << "passed on while watched";
    start.program.reset();
    EXPECT_FALSE(HasChildren()) << "let go, the game is no child of the launcher";
    const pid_t game = std::stoi(ReadFile(pidFile).value_or("0"));
    ASSERT_GT(game, 0);
    EXPECT_EQ(::kill(game, 0), 0) << "the game runs on";
    root.Write("go", "");
    EXPECT_EQ(WaitForFile(marker), "done\n") << "every later line was written";
    const std::string log = Log();
    EXPECT_EQ(log.rfind("first words\n", 0), 0u);
    EXPECT_NE(log.find("later line 1999, long after the launcher\n"), std::string::npos);
}

// A 32-bit client with a Wine that runs 64-bit programs only would fail as
// soon as Wine started; that Wine is refused beforehand. A stand-in tree
// laid out as Debian's wine64 without wine32, whose Wine fails as Debian's
// does.
TEST_F(WatchedStart, A64BitOnlyWineIsRefusedForA32BitGame)
{
    const std::string debian = root.MakeFolder("debian/usr");
    root.Write("debian/usr/bin/wine-stable", "#!/bin/sh\necho 'ShellExecuteEx failed: File not found.' >&2\nexit 1\n",
               0755);
    std::filesystem::create_symlink("wine-stable", debian + "/bin/wine");
    root.Write("debian/usr/lib/wine/wine64", "#!/bin/sh\nexit 1\n", 0755);
    root.Write("bin/wrap", "#!/bin/sh\nexec \"$@\"\n", 0755);
    options.wine = debian + "/bin/wine";

    struct Case {
        const char* name;
        std::uint16_t machine;
        bool wrapped;
        bool wine32;
        bool refused;
    } cases[] = {
        {"32-bit game", pe::kMachineI386, false, false, true},
        {"32-bit game behind a wrapper", pe::kMachineI386, true, false, true},
        {"64-bit game", pe::kMachineAmd64, false, false, false},
        {"32-bit game, wine32 installed", pe::kMachineI386, false, true, false},
    };
    for (const auto& c : cases) {
        root.Write("Program Files/World of Warcraft/Wow.exe", WindowsProgramFor(c.machine));
        if (c.wine32) root.Write("debian/usr/lib/wine/wine", "#!/bin/sh\nexit 0\n", 0755);
        options.wrapper = c.wrapped ? std::vector<std::string>{root / "bin/wrap"} : std::vector<std::string>{};
        const ProcessStart start = Play("Wow.exe", options);
        EXPECT_EQ(start.started, !c.refused) << c.name;
        if (!c.refused) continue;
        EXPECT_EQ(start.problem, ProcessStart::Problem::WineLacks32Bit) << c.name;
        EXPECT_EQ(start.failedStep, ProcessStart::Step::Wine) << c.name;
        EXPECT_EQ(start.command, debian + "/bin/wine") << c.name;
    }
}

// The exec reports its own errno through the pipe, looking the command up as
// the shell does. A failed start leaves no watcher behind.
TEST(StartDetached, ReportsTheExecsErrorOrZero)
{
    TempFolder root;
    root.Write("a/tool", "#!/bin/sh\n", 0644);  // found but not executable: remembered
    root.MakeFolder("b");
    root.Write("c/tool", "#!/bin/sh\nexit 0\n", 0755);
    root.Write("d/text", "plain text", 0755);
    root.Write("d/broken", "#!/nonexistent/interpreter\n", 0755);
    const auto env = CurrentEnvironment();
    {
        ScopedEnvironment path("PATH", root / "a" + ":" + root / "b" + ":" + root / "c");
        EXPECT_EQ(StartDetached({"tool"}, env).error, 0) << "the first executable in PATH order";
    }
    {
        ScopedEnvironment path("PATH", root / "a" + ":" + root / "b");
        EXPECT_EQ(StartDetached({"tool"}, env).error, EACCES) << "found only where it may not run";
        EXPECT_EQ(StartDetached({"missing"}, env).error, ENOENT);
    }
    EXPECT_EQ(StartDetached({root / "d/text"}, env).error, ENOEXEC);
    EXPECT_EQ(StartDetached({root / "d/broken"}, env).error, ENOENT) << "the interpreter is missing";
    EXPECT_EQ(StartDetached({root / "d"}, env).error, EACCES);
    EXPECT_EQ(StartDetached({}, env).error, ENOENT);
    EXPECT_FALSE(HasChildren());
}

// The environment given is the game's whole environment.
TEST(StartDetached, GivesTheProgramTheEnvironmentAsked)
{
    TempFolder root;
    const std::string out = root / "env.txt";
    root.Write("show",
               "#!/bin/sh\nprintf '%s|%s' \"$WINEPREFIX\" \"$KEPT\" > \"$0.part\"; mv \"$0.part\" " + out + "\n", 0755);
    ScopedEnvironment kept("KEPT", "yes");
    ScopedEnvironment prefix("WINEPREFIX", "/inherited");
    ASSERT_EQ(StartDetached({root / "show"}, WithVariable(CurrentEnvironment(), "WINEPREFIX", "/chosen prefix")).error,
              0);
    EXPECT_EQ(WaitForFile(out), "/chosen prefix|yes");
}

TEST(FindOnPath, TakesTheFirstExecutableInPathOrder)
{
    TempFolder root;
    root.Write("a/tool", "not executable", 0644);
    root.Write("b/tool", "#!/bin/sh\n", 0755);
    root.Write("c/tool", "#!/bin/sh\n", 0755);
    root.MakeFolder("d/tool");
    {
        ScopedEnvironment path("PATH", root / "a" + ":" + root / "d" + ":" + root / "b" + ":" + root / "c");
        EXPECT_EQ(FindOnPath("tool"), root / "b/tool");
    }
    {
        ScopedEnvironment path("PATH", root / "a" + ":" + root / "d");
        EXPECT_EQ(FindOnPath("tool"), "");
    }
}

}  // namespace
}  // namespace platform::linux_os
