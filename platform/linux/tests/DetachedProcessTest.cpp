// Starting the game: from its full path, in the launcher's current directory,
// through Wine when it is a Windows program, with none of the launcher's
// descriptors and without leaving a child behind.
#include "platform/linux/DetachedProcess.h"

#include <fcntl.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/linux/GameCommand.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/tests/LinuxTestSupport.h"

namespace platform::linux_os {
namespace {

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
    EXPECT_FALSE(HasChildren());
}

// The exec reports its own errno through the pipe, looking the command up as
// the shell does.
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
        EXPECT_EQ(StartDetached({"tool"}, env), 0) << "the first executable in PATH order";
    }
    {
        ScopedEnvironment path("PATH", root / "a" + ":" + root / "b");
        EXPECT_EQ(StartDetached({"tool"}, env), EACCES) << "found only where it may not run";
        EXPECT_EQ(StartDetached({"missing"}, env), ENOENT);
    }
    EXPECT_EQ(StartDetached({root / "d/text"}, env), ENOEXEC);
    EXPECT_EQ(StartDetached({root / "d/broken"}, env), ENOENT) << "the interpreter is missing";
    EXPECT_EQ(StartDetached({root / "d"}, env), EACCES);
    EXPECT_EQ(StartDetached({}, env), ENOENT);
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
    ASSERT_EQ(StartDetached({root / "show"}, WithVariable(CurrentEnvironment(), "WINEPREFIX", "/chosen prefix")), 0);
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
