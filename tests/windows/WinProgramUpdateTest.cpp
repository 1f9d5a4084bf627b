// The launcher's own update on Windows (ProgramUpdate.h), under Wine: the
// program file swapped with a kept copy on plain files, then a running
// program (SwapStub.exe, built beside this one) that renames itself aside,
// starts its successor with its arguments and the hand-over, and watches it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/ProgramUpdate.h"
#include "platform/common/HandoverText.h"
#include "platform/windows/WinHandle.h"
#include "platform/windows/WinPlatform.h"
#include "tests/windows/TempFolder.h"

namespace {

using platform::DiskError;
using tolv::wintest::TempFolder;

bool Exists(const std::string& path)
{
    return ::GetFileAttributesW(TempFolder::Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(WinProgramUpdate, OffersTheBuildOfItsOwnArchitecture)
{
#if defined(_WIN64)
    EXPECT_STREQ(platform::ProgramBuildName(), "windows-x64");
#else
    EXPECT_STREQ(platform::ProgramBuildName(), "windows-x86");
#endif
}

// The hand-over's text as the new copy finds it in its environment: what is
// not a whole hand-over is none, and that copy starts as any other would.
TEST(WinProgramUpdate, TheHandoverTextIsReadWholeOrNotAtAll)
{
    const platform::Handover handover{"C:\\Oyun Ağaç\\Launcher.exe.handover", -1920, 40};
    const std::string text = platform::handover::Format(handover, 0x1F4);
    EXPECT_EQ(text, "-1920 40 500 C:\\Oyun Ağaç\\Launcher.exe.handover");
    EXPECT_EQ(platform::handover::Parse(text), (platform::handover::HandoverText{handover, 500}));
    EXPECT_EQ(platform::handover::Parse("1 2 -1 m"), (platform::handover::HandoverText{{"m", 1, 2}, -1}));
    for (const char* text :
         {"", "12", "12 -34", "12 -34 7", "12 -34 7 ", "12 -34 C:\\m", "a 2 7 C:\\m", "1  2 7 C:\\m", "+1 2 7 C:\\m"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(platform::handover::Parse(text).has_value());
    }
}

// --- The program file, on plain files -----------------------------------------

// A game folder with a program "Launcher.exe" and a verified download.
struct ProgramFolder {
    TempFolder folder;
    std::string program = folder / "Launcher.exe";
    std::string staged = folder / "new.exe";
    std::unique_ptr<platform::ProgramFile> file = platform::OpenProgramFile(program);
    ProgramFolder()
    {
        TempFolder::Write(program, "old program");
        TempFolder::Write(staged, "new program");
    }
};

TEST(WinProgramUpdate, PutInPlaceKeepsTheOldProgramBesideAndPutBackUndoesIt)
{
    ProgramFolder f;
    EXPECT_EQ(f.file->Path(), f.program);
    EXPECT_EQ(f.file->OldCopyPath(), f.program + ".old");
    EXPECT_FALSE(f.file->HasOldCopy());

    ASSERT_TRUE(f.file->PutInPlace(f.staged).Ok());
    EXPECT_EQ(TempFolder::Read(f.program), "new program");
    EXPECT_EQ(TempFolder::Read(f.program + ".old"), "old program");
    EXPECT_FALSE(Exists(f.staged));
    EXPECT_TRUE(f.file->HasOldCopy());

    ASSERT_TRUE(f.file->PutBack().Ok());
    EXPECT_EQ(TempFolder::Read(f.program), "old program");
    EXPECT_FALSE(f.file->HasOldCopy());
    EXPECT_EQ(f.file->RemoveOldCopy().error, DiskError::NotFound);
}

TEST(WinProgramUpdate, AKeptCopyLeftByAnEarlierUpdateMakesRoomEvenWhenReadOnly)
{
    ProgramFolder f;
    TempFolder::Write(f.program + ".old", "older program");
    ::SetFileAttributesW(TempFolder::Wide(f.program + ".old").c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(f.file->PutInPlace(f.staged).Ok());
    EXPECT_EQ(TempFolder::Read(f.program + ".old"), "old program");
    ::SetFileAttributesW(TempFolder::Wide(f.program + ".old").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(f.file->RemoveOldCopy().Ok());
    EXPECT_FALSE(f.file->HasOldCopy());
}

TEST(WinProgramUpdate, AFailedSwapLeavesTheOldProgramUnderItsName)
{
    ProgramFolder f;
    const platform::DiskStatus missing = f.file->PutInPlace(f.folder / "no such download.exe");
    EXPECT_EQ(missing.error, DiskError::NotFound) << missing.detail;
    EXPECT_EQ(TempFolder::Read(f.program), "old program");
    EXPECT_FALSE(f.file->HasOldCopy());

    // The new program's file held open without sharing (as a running one
    // holds its image): the kept copy cannot go back yet, and nothing moves.
    ASSERT_TRUE(f.file->PutInPlace(f.staged).Ok());
    {
        platform::windows::WinHandle held(
            ::CreateFileW(TempFolder::Wide(f.program).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.Valid());
        const platform::DiskStatus busy = f.file->PutBack();
        EXPECT_FALSE(busy.Ok());
        EXPECT_EQ(TempFolder::Read(f.program + ".old"), "old program");
    }
    EXPECT_TRUE(f.file->PutBack().Ok());
    EXPECT_EQ(TempFolder::Read(f.program), "old program");
}

// --- A running program that replaces itself ---------------------------------------

struct SwapCase {
    const char* behaviour;  // what the new copy does (SwapStub.cpp)
    int limitMs;            // how long the old copy waits for the marker
    const char* oldEnds;    // the old copy's report after "started yes"
    bool newStays;          // the new program is under the program's name at the end
};

std::ostream& operator<<(std::ostream& out, const SwapCase& c) { return out << c.behaviour; }

class WinProgramSwap : public ::testing::TestWithParam<SwapCase> {};

// A report of the run, once it is complete (its last line "done").
std::string AwaitDone(const std::string& path)
{
    for (int i = 0; i < 1000; ++i) {
        const std::string text = TempFolder::Read(path);
        if (text.size() >= 5 && text.compare(text.size() - 5, 5, "done\n") == 0) return text;
        ::Sleep(20);
    }
    return TempFolder::Read(path);
}

TEST_P(WinProgramSwap, TheOldCopyWaitsForTheNewOneAndComesBackWhenItFails)
{
    const SwapCase& c = GetParam();
    TempFolder temp;
    // A folder name beyond ASCII and with a blank: wide calls throughout, and
    // the marker's path whole through the hand-over.
    const std::string folder = temp / "Oyun Ağaç";
    ASSERT_TRUE(TempFolder::MakeFolder(folder));
    const std::string stub = platform::windows::WinPlatform().ModuleFileName();
    const std::string stubBytes = TempFolder::Read(stub.substr(0, stub.find_last_of('\\') + 1) + "SwapStub.exe");
    ASSERT_NE(stubBytes, "<missing>");
    const std::string program = folder + "\\Launcher.exe";
    const std::string staged = folder + "\\Launcher.new";
    TempFolder::Write(program, stubBytes);
    // The new program: the same code, told apart by its size (a program runs
    // with bytes after its last section).
    const std::string newBytes = stubBytes + "newer";
    TempFolder::Write(staged, newBytes);

    const std::string guard = "tolv-swap-test-" + std::to_string(::GetCurrentProcessId()) + "-" + c.behaviour;
    const std::string arguments = "swap \"" + guard + "\" \"" + staged + "\" \"" + folder + "\" " + c.behaviour + " " +
                                  std::to_string(c.limitMs) + " \"two words\" Çay";
    std::wstring commandLine = TempFolder::Wide("\"" + program + "\" " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessW(TempFolder::Wide(program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                 nullptr, nullptr, &startup, &process));
    ::CloseHandle(process.hThread);
    platform::windows::WinHandle old(process.hProcess);
    ASSERT_EQ(::WaitForSingleObject(old.Get(), 30000), WAIT_OBJECT_0);

    const std::string oldReport = TempFolder::Read(folder + "\\old.txt");
    EXPECT_EQ(oldReport, std::string("guard first yes\n"
                                     "put in place ok\n"
                                     "kept copy yes\n"
                                     "kept copy removable while it runs no\n"
                                     "started yes\n"
                                     "variable cleared yes\n") +
                             c.oldEnds);

    const std::string newReport = c.newStays ? AwaitDone(folder + "\\new.txt") : TempFolder::Read(folder + "\\new.txt");
    std::string expected = "handover 12 -34 " + folder + "\\marker\n" + "arguments " + arguments + "\n" +
                           "variable cleared yes\n" + "guard taken over yes\n" + "third start refused yes\n" + "size " +
                           std::to_string(newBytes.size()) + "\n";
    if (c.newStays) expected += "marker yes\nold copy removed yes\ndone\n";
    EXPECT_EQ(newReport, expected);

    EXPECT_EQ(TempFolder::Read(program).size(), c.newStays ? newBytes.size() : stubBytes.size());
    EXPECT_FALSE(Exists(program + ".old"));
    EXPECT_FALSE(Exists(staged));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WinProgramSwap,
    ::testing::Values(SwapCase{"ok", 20000, "marker came\ndone\n", true},
                      SwapCase{"crash", 20000, "new copy ended 3\nput back ok\nkept copy no\ndone\n", false},
                      SwapCase{"hang", 2500, "stopped, ended yes\nput back ok\nkept copy no\ndone\n", false}),
    [](const auto& info) { return std::string(info.param.behaviour); });

}  // namespace
