// The launcher's own update on Windows (ProgramUpdate.h).
//
// Windows keeps a running program's file open as its image: it may be
// renamed but not replaced or removed. So the running Launcher.exe is
// renamed aside to Launcher.exe.old and the new program moved to its name;
// the kept copy is removed by the next start, once no copy runs from it.
// Every rename is written through: it has reached the disk when the call
// returns.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ProgramUpdate.h"
#include "platform/common/HandoverText.h"
#include "platform/windows/WinCommandLine.h"
#include "platform/windows/WinHandle.h"
#include "platform/windows/WinNamedMutex.h"
#include "platform/windows/WinPatchDisk.h"
#include "platform/windows/WinProcessEnd.h"
#include "platform/windows/WinText.h"

namespace platform {

const char* ProgramBuildName()
{
#if defined(_WIN64)
    return "windows-x64";
#else
    return "windows-x86";
#endif
}

namespace windows {

namespace {

constexpr DWORD kMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
// How long PutBack waits for an ended program's file to be let go: 100
// times 50 ms.
constexpr int kHeldTries = 100;
constexpr DWORD kHeldWaitMs = 50;

DiskStatus LastError() { return DiskStatusFromError(::GetLastError()); }

// A file that carries the read-only attribute (a program unpacked from an
// archive that kept it) is neither removed nor replaced by a move: the
// attribute is taken off first. The kept copy is the launcher's own.
void AllowRemoval(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

class WinProgramFile final : public ProgramFile {
public:
    explicit WinProgramFile(std::string path)
        : path_(std::move(path)), program_(WideFromUtf8(path_)), old_(program_ + L".old")
    {
    }

    DiskStatus PutInPlace(const std::string& staged) override
    {
        const std::wstring newProgram = WideFromUtf8(staged);
        // Checked first, so that a missing download never leaves the
        // program's name empty even for a moment.
        if (::GetFileAttributesW(newProgram.c_str()) == INVALID_FILE_ATTRIBUTES) return LastError();
        // A kept copy of an earlier update that no start has removed yet
        // (its copy still ran) makes room for this one.
        AllowRemoval(old_);
        if (!::MoveFileExW(program_.c_str(), old_.c_str(), kMoveFlags)) return LastError();
        // Between these two renames the program's name is free: Windows
        // cannot put a file in place of a running program in one step.
        if (!::MoveFileExW(newProgram.c_str(), program_.c_str(), kMoveFlags)) {
            const DiskStatus failed = LastError();
            ::MoveFileExW(old_.c_str(), program_.c_str(), kMoveFlags);
            return failed;
        }
        return {};
    }

    DiskStatus PutBack() override
    {
        // One move over the new program: the program's name always holds
        // one. It fails while the new program still runs (its image holds
        // the file), and then nothing changes. The new program has ended
        // when this is called, but its file can stay held a moment longer:
        // Wine 8.0 signals a process's end before it lets go of its image
        // (seen here: a LauncherNext.exe that ended at start could not be
        // replaced at once, and the old program stayed aside), and on
        // Windows other programs keep a handle to an ended program's image
        // (https://github.com/winsiderss/systeminformer/issues/2706; virus
        // scanners open each new program). Only while the file is held is
        // the move tried again, for at most five seconds.
        for (int tries = 0;; ++tries) {
            if (::MoveFileExW(old_.c_str(), program_.c_str(), kMoveFlags)) return {};
            const DWORD error = ::GetLastError();
            const bool held = (error == ERROR_ACCESS_DENIED && Held(program_)) || error == ERROR_SHARING_VIOLATION;
            if (!held) return DiskStatusFromError(error);
            if (tries == kHeldTries) return {DiskError::InUse, Utf8FromWide(program_) + " still runs"};
            ::Sleep(kHeldWaitMs);
        }
    }

    bool HasOldCopy() override { return ::GetFileAttributesW(old_.c_str()) != INVALID_FILE_ATTRIBUTES; }

    DiskStatus RemoveOldCopy() override
    {
        AllowRemoval(old_);
        if (::DeleteFileW(old_.c_str())) return {};
        const DWORD error = ::GetLastError();
        if (error == ERROR_ACCESS_DENIED && Held(old_)) return {DiskError::InUse, Utf8FromWide(old_) + " still runs"};
        return DiskStatusFromError(error);
    }

    std::string Path() override { return path_; }
    std::string OldCopyPath() override { return Utf8FromWide(old_); }

private:
    // Whether some program holds the file open (a running program's image
    // does): opened for deletion and shared with nobody, it fails then.
    static bool Held(const std::wstring& path)
    {
        WinHandle file(::CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        return !file && ::GetLastError() == ERROR_SHARING_VIOLATION;
    }

    std::string path_;
    std::wstring program_;
    std::wstring old_;
};

class WinHandedOverProgram final : public HandedOverProgram {
public:
    explicit WinHandedOverProgram(HANDLE process) : process_(process) {}

    std::optional<ProcessEnd> Poll() override { return EndOfProcess(process_.Get()); }

    void Stop() override
    {
        ::TerminateProcess(process_.Get(), ERROR_TIMEOUT);
        // The end is awaited: until the system has closed its image, the new
        // program's file cannot be replaced by the kept copy.
        ::WaitForSingleObject(process_.Get(), 10000);
    }

private:
    WinHandle process_;
};

// The hand-over in this process's environment for the time of the start,
// which the new copy inherits: Windows keeps the block in its order, and
// nothing else of this copy starts a program meanwhile (the game starts
// from the window's thread, as this does).
class HandoverVariable {
public:
    HandoverVariable(const Handover& handover, HANDLE guard) : name_(WideFromUtf8(handover::kVariable))
    {
        const std::intptr_t number = guard != nullptr ? reinterpret_cast<std::intptr_t>(guard) : -1;
        ::SetEnvironmentVariableW(name_.c_str(), WideFromUtf8(handover::Format(handover, number)).c_str());
    }
    ~HandoverVariable() { ::SetEnvironmentVariableW(name_.c_str(), nullptr); }
    HandoverVariable(const HandoverVariable&) = delete;
    HandoverVariable& operator=(const HandoverVariable&) = delete;

private:
    std::wstring name_;
};

// The guard object, made inheritable for the start, and only it: the new
// copy holds the name from its first moment, also when the old one is
// killed before the new one has opened it. Nothing else this process holds
// is handed on (a socket of the realm check, open at that moment, would
// otherwise stay open in the new copy).
class InheritedGuard {
public:
    InheritedGuard()
    {
        HANDLE guard = WinNamedMutex::HeldByThisCopy();
        HANDLE copy = nullptr;
        if (guard == nullptr || !::DuplicateHandle(::GetCurrentProcess(), guard, ::GetCurrentProcess(), &copy, 0, TRUE,
                                                   DUPLICATE_SAME_ACCESS))
            return;
        handle_.Reset(copy);
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributes_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes_.data());
        if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) {
            attributes_.clear();
            return;
        }
        inherited_ = handle_.Get();
        if (!::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &inherited_, sizeof inherited_,
                                         nullptr, nullptr)) {
            ::DeleteProcThreadAttributeList(list);
            attributes_.clear();
        }
    }
    ~InheritedGuard()
    {
        if (!attributes_.empty()) ::DeleteProcThreadAttributeList(List());
    }
    InheritedGuard(const InheritedGuard&) = delete;
    InheritedGuard& operator=(const InheritedGuard&) = delete;

    // The handle the new copy inherits (the same number there), null when
    // none.
    HANDLE Inherited() const { return inherited_; }
    // Null when there is nothing to hand on: the start inherits nothing.
    LPPROC_THREAD_ATTRIBUTE_LIST List()
    {
        return attributes_.empty() ? nullptr : reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes_.data());
    }

private:
    WinHandle handle_;
    HANDLE inherited_ = nullptr;
    std::vector<unsigned char> attributes_;
};

}  // namespace

}  // namespace windows

std::unique_ptr<ProgramFile> OpenProgramFile(const std::string& programPath)
{
    return std::make_unique<windows::WinProgramFile>(programPath);
}

std::unique_ptr<HandedOverProgram> StartHandedOver(const std::string& programPath, const Handover& handover,
                                                   std::string& error)
{
    using namespace windows;
    const std::wstring program = WideFromUtf8(programPath);
    // The arguments as this copy got them, in the system's own text: what
    // the player's shortcut gave passes unchanged, whatever its characters.
    const std::wstring arguments = ArgumentsOf(std::wstring_view(::GetCommandLineW()));
    std::wstring commandLine = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    InheritedGuard guard;
    const HandoverVariable variable(handover, guard.Inherited());

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = guard.List();
    DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    if (guard.List() != nullptr)
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    else
        startup.StartupInfo.cb = sizeof startup.StartupInfo;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, guard.List() != nullptr, flags,
                          nullptr, nullptr, &startup.StartupInfo, &process)) {
        error = DiskStatusFromError(::GetLastError()).detail;
        return nullptr;
    }
    ::CloseHandle(process.hThread);
    // The new window may come to the front, in the place of this one.
    ::AllowSetForegroundWindow(process.dwProcessId);
    return std::make_unique<WinHandedOverProgram>(process.hProcess);
}

}  // namespace platform
