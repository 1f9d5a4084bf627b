// Starting the game: from its full path, in the launcher's current directory,
// through Wine when it is a Windows program, with none of the launcher's
// descriptors and without leaving a child behind.
#include "platform/linux/DetachedProcess.h"

#include <fcntl.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>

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
    bool Play(const std::string& exeName = "Wow.exe")
    {
        ScopedCurrentDirectory launcherFolder(gameFolder);
        const std::string path = gameFolder + "/" + exeName;
        return os.StartProcess(path, "\"" + path + "\"");
    }

    TempFolder root;
    LinuxPlatform os;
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
    const bool started = Play("Wow.exe");
    ::close(leaky);
    ASSERT_TRUE(started);
    EXPECT_FALSE(HasChildren()) << "the game is no child of the launcher";

    const auto report = WaitForFile(record);
    ASSERT_TRUE(report) << "the game did not run";
    EXPECT_EQ(*report, "cwd=" + Physical(gameFolder) + "\nargc=1\nargv=" + gameFolder + "/WoW.exe\nsessionLeader=yes\nfds=0,1,2\n");
}

// What runs the file: Linux itself for native programs, Wine for the rest. A
// stand-in "wine" on PATH and native scripts write down how they were run.
struct RunnerCase {
    const char* name;
    std::string content;
    mode_t mode;
    const char* ranBy;
};

const std::string kScript = "#!/bin/sh\nprintf 'direct|%s|%s|%s\\n' \"$#\" \"$0\" \"$(pwd)\" > \"$TOLV_PROBE_OUT.part\"\n"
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

    ASSERT_TRUE(Play());
    const auto report = WaitForFile(record);
    ASSERT_TRUE(report);
    const std::string exe = gameFolder + "/Wow.exe";
    EXPECT_EQ(*report, std::string(GetParam().ranBy) + "|" + (GetParam().ranBy == std::string("wine") ? "1" : "0") +
                           "|" + exe + "|" + Physical(gameFolder) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, GameRunner, ::testing::ValuesIn(kRunnerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameStart, FailuresAreReportedAsFalse)
{
    const std::string emptyBin = root.MakeFolder("empty-bin");
    ScopedEnvironment path("PATH", emptyBin);

    EXPECT_FALSE(Play("Wow.exe")) << "no game";
    root.MakeFolder("Program Files/World of Warcraft/Folder.exe");
    EXPECT_FALSE(Play("Folder.exe")) << "a folder";
    root.Write("Program Files/World of Warcraft/Windows.exe", "MZ");
    EXPECT_FALSE(Play("Windows.exe")) << "no wine on PATH";
    std::filesystem::copy_file(kProbe, gameFolder + "/NotExecutable.exe");
    ::chmod((gameFolder + "/NotExecutable.exe").c_str(), 0644);
    EXPECT_FALSE(Play("NotExecutable.exe")) << "an ELF program nobody may execute";
    EXPECT_FALSE(HasChildren());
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
