// A program that updates itself as the launcher does, through the
// platform's own calls (ProgramUpdate.h), for WinProgramUpdateTest.cpp. It
// writes what it saw, one fact a line, into a report folder.
//
//   SwapStub swap GUARD STAGED REPORTS BEHAVIOUR LIMIT_MS [more arguments]
//     The old copy: holds the guard GUARD, puts STAGED in its own place and
//     starts it with its own arguments and a hand-over; then waits up to
//     LIMIT_MS for the marker, else stops the new copy, and puts itself
//     back when the new copy did not make it. Reports in REPORTS\old.txt.
//   The same program started with a hand-over is the new copy: it reports
//   in REPORTS\new.txt what it was handed and whether the guard is its
//   own, then behaves as BEHAVIOUR says: "ok" (creates the marker, then
//   removes the kept copy once the old copy has ended), "crash" (ends with
//   code 3 first) or "hang" (never makes the marker).
//   SwapStub probe GUARD
//     A third start: ends with 1 when it finds GUARD taken, else 0.
#include <windows.h>
#include <shellapi.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/ProgramUpdate.h"
#include "platform/windows/WinCommandLine.h"
#include "platform/windows/WinHandle.h"
#include "platform/windows/WinText.h"

namespace {

using platform::windows::Utf8FromWide;
using platform::windows::WideFromUtf8;

std::vector<std::string> Arguments()
{
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(words[i]));
    ::LocalFree(words);
    return arguments;
}

bool Exists(const std::string& path)
{
    return ::GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string YesNo(bool yes) { return yes ? "yes" : "no"; }

// A third start of the program now at `program`, with this copy's
// environment: 1 when it found the guard taken.
DWORD RunProbe(const std::string& program, const std::string& guard)
{
    std::wstring commandLine = WideFromUtf8("\"" + program + "\" probe \"" + guard + "\"");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(WideFromUtf8(program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process))
        return 100;
    ::CloseHandle(process.hThread);
    platform::windows::WinHandle handle(process.hProcess);
    DWORD code = 101;
    if (::WaitForSingleObject(handle.Get(), 20000) == WAIT_OBJECT_0) ::GetExitCodeProcess(handle.Get(), &code);
    return code;
}

int NewCopy(platform::Platform& system, const platform::Handover& handover, const std::vector<std::string>& arguments)
{
    const std::string& guard = arguments.at(2);
    const std::string& behaviour = arguments.at(5);
    std::ofstream report(WideFromUtf8(arguments.at(4) + "\\new.txt").c_str(), std::ios::binary);
    report << "handover " << handover.windowLeft << ' ' << handover.windowTop << ' ' << handover.markerPath << '\n';
    report << "arguments " << Utf8FromWide(platform::windows::ArgumentsOf(std::wstring_view(::GetCommandLineW())))
           << '\n';
    report << "variable cleared " << YesNo(::GetEnvironmentVariableW(L"TOLVENDRIK_HANDOVER", nullptr, 0) == 0) << '\n';
    const platform::NamedObjectResult held = system.OpenNamedObject(guard);
    report << "guard taken over " << YesNo(held.object && !held.alreadyExisted) << '\n';
    const std::string program = system.ModuleFileName();
    report << "third start refused " << YesNo(RunProbe(program, guard) == 1) << '\n';
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExW(WideFromUtf8(program).c_str(), GetFileExInfoStandard, &data);
    report << "size " << data.nFileSizeLow << '\n';
    report.flush();
    if (behaviour == "crash") return 3;
    if (behaviour == "hang") {
        ::Sleep(60000);
        return 4;
    }
    report << "marker " << YesNo(platform::CreateHandoverMarker(handover.markerPath)) << '\n';
    // The old copy ends once it has seen the marker; its file can go then.
    const auto file = platform::OpenProgramFile(program);
    bool removed = false;
    for (int i = 0; i < 400 && !removed; ++i) {
        removed = file->RemoveOldCopy().Ok();
        if (!removed) ::Sleep(25);
    }
    report << "old copy removed " << YesNo(removed && !file->HasOldCopy()) << '\n';
    report << "done\n";
    return 0;
}

int OldCopy(platform::Platform& system, const std::vector<std::string>& arguments)
{
    const std::string& guard = arguments.at(2);
    const std::string& staged = arguments.at(3);
    const std::string& reports = arguments.at(4);
    const int limitMs = std::stoi(arguments.at(6));
    std::ofstream report(WideFromUtf8(reports + "\\old.txt").c_str(), std::ios::binary);
    const platform::NamedObjectResult held = system.OpenNamedObject(guard);
    report << "guard first " << YesNo(held.object && !held.alreadyExisted) << '\n';

    const auto file = platform::OpenProgramFile(system.ModuleFileName());
    const platform::DiskStatus put = file->PutInPlace(staged);
    report << "put in place " << (put.Ok() ? "ok" : put.detail) << '\n';
    report << "kept copy " << YesNo(file->HasOldCopy()) << '\n';
    const platform::DiskStatus early = file->RemoveOldCopy();
    report << "kept copy removable while it runs " << YesNo(early.Ok()) << '\n';

    const platform::Handover handover{reports + "\\marker", 12, -34};
    std::string error;
    const auto started = platform::StartHandedOver(file->Path(), handover, error);
    report << "started " << (started ? "yes" : error) << '\n';
    if (!started) return 1;
    // The hand-over is the new copy's only: the game this copy may start
    // later must not take it for one.
    report << "variable cleared " << YesNo(::GetEnvironmentVariableW(L"TOLVENDRIK_HANDOVER", nullptr, 0) == 0) << '\n';
    std::optional<platform::ProcessEnd> end;
    for (int waited = 0; waited < limitMs; waited += 10) {
        if (Exists(handover.markerPath)) {
            report << "marker came\n";
            report << "done\n";
            return 0;
        }
        if ((end = started->Poll())) break;
        ::Sleep(10);
    }
    if (end) {
        report << "new copy ended " << end->code << '\n';
    } else {
        started->Stop();
        report << "stopped, ended " << YesNo(started->Poll().has_value()) << '\n';
    }
    const platform::DiskStatus back = file->PutBack();
    report << "put back " << (back.Ok() ? "ok" : back.detail) << '\n';
    report << "kept copy " << YesNo(file->HasOldCopy()) << '\n';
    report << "done\n";
    return 0;
}

}  // namespace

int main()
{
    const std::vector<std::string> arguments = Arguments();
    const auto system = platform::CreateSystemPlatform();
    if (arguments.size() >= 3 && arguments[1] == "probe") {
        const platform::NamedObjectResult held = system->OpenNamedObject(arguments[2]);
        return held.alreadyExisted ? 1 : 0;
    }
    if (arguments.size() < 7 || arguments[1] != "swap") return 2;
    if (const auto& handover = platform::StartedByHandover()) return NewCopy(*system, *handover, arguments);
    return OldCopy(*system, arguments);
}
