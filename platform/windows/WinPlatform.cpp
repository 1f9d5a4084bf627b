#include "platform/windows/WinPlatform.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <functional>
#include <vector>

#include "platform/ProgramUpdate.h"
#include "platform/common/PeVersionResource.h"
#include "platform/common/ProfileReader.h"
#include "platform/windows/WinAtomicFile.h"
#include "platform/windows/WinBrowserView.h"
#include "platform/windows/WinCommandLine.h"
#include "platform/windows/WinHandle.h"
#include "platform/windows/WinNamedMutex.h"
#include "platform/windows/WinOwnerWindow.h"
#include "platform/windows/WinProcessEnd.h"
#include "platform/windows/WinText.h"

namespace platform::windows {

namespace {

// The system's text for an error code, without the line break it ends in.
// The one insert that process errors use, %1 ("%1 is not a valid Win32
// application."), names the program; others are left as they stand rather
// than read from arguments that do not exist.
std::string SystemMessage(DWORD error, const std::string& program)
{
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length > 0 && buffer != nullptr ? Utf8FromWide({buffer, length}) : std::string();
    if (buffer != nullptr) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.empty()) text = "Error " + std::to_string(error) + ".";
    for (auto at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + program.size()))
        text.replace(at, 2, program);
    return text;
}

// The text at a value pointer, up to its first zero. When the pointer lies
// in the block the scan stops at the block's end, so a damaged block
// without a terminating zero cannot lead it astray.
std::wstring TextIn(const std::vector<unsigned char>& block, const void* value)
{
    if (!value) return {};
    const auto* text = static_cast<const wchar_t*>(value);
    const auto* begin = reinterpret_cast<const wchar_t*>(block.data());
    const auto* end = begin + block.size() / sizeof(wchar_t);
    const std::less<const wchar_t*> before;
    if (!before(text, begin) && before(text, end)) return std::wstring(text, std::find(text, end, L'\0'));
    return std::wstring(text);
}

}  // namespace

void WinPlatform::SelectNewestBrowserMode(const std::string& programFileName)
{
    WinBrowserView::SelectNewestEngineMode(programFileName);
}

// GetModuleFileNameW cuts a path that does not fit and returns a truncated,
// wrong name without failing; the buffer grows until the whole path fits.
std::string WinPlatform::ModuleFileName()
{
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return Utf8FromWide(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool WinPlatform::IsFolderSeparator(char c) const { return c == '\\' || c == ':'; }

std::optional<std::uint32_t> WinPlatform::FindEntry(const std::string& path)
{
    WIN32_FIND_DATAW data{};
    WinFindHandle search(::FindFirstFileW(WideFromUtf8(path).c_str(), &data));
    if (!search.Valid()) return std::nullopt;
    return data.dwFileAttributes;
}

std::optional<std::uint32_t> WinPlatform::AttributesOf(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return attributes;
}

bool WinPlatform::ChangeDirectory(const std::string& path)
{
    return ::SetCurrentDirectoryW(WideFromUtf8(path).c_str()) != FALSE;
}

std::string WinPlatform::CurrentDirectory()
{
    const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return {};
    std::wstring buffer(needed, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(needed, buffer.data());
    buffer.resize(length < needed ? length : 0);
    return Utf8FromWide(buffer);
}

std::vector<DirectoryEntry> WinPlatform::ListCurrentDirectory()
{
    std::vector<DirectoryEntry> entries;
    WIN32_FIND_DATAW data{};
    WinFindHandle search(::FindFirstFileW(L"*", &data));
    if (!search.Valid()) return entries;
    do {
        entries.push_back({Utf8FromWide(data.cFileName), data.dwFileAttributes});
    } while (::FindNextFileW(search.Get(), &data));
    return entries;
}

std::string WinPlatform::ReadProfileString(const std::string& section, const std::string& key,
                                           const std::string& fallback, const std::string& path)
{
    // The program's own reader, as on Linux: the system's profile functions
    // read a UTF-8 file without a byte-order mark in the ANSI code page.
    // The fallback is the launcher's own text and stays as it is, and so
    // does a file's UTF-8; bytes that are not UTF-8 come from a file saved
    // in the ANSI code page, as settings files were before UTF-8, and are
    // read in it.
    const ini::ProfileValue value = ini::ReadProfileValue(path, section, key, fallback);
    if (value.source != ini::ProfileSource::FileBytes) return value.text;
    return Utf8FromMixedText(value.text);
}

int WinPlatform::ReplaceFileContent(const std::string& path, const std::string& bytes)
{
    return WinAtomicFile::Replace(path, bytes);
}

namespace {

// The game's process, held while the launcher watches it; letting go closes
// the handle and leaves the game alone.
class WinStartedProgram final : public StartedProgram {
public:
    explicit WinStartedProgram(HANDLE process) : process_(process) {}

    std::optional<ProcessEnd> Poll() override { return EndOfProcess(process_.Get()); }
    // Windows programs keep their error output to themselves.
    std::string ErrorOutputTail() override { return {}; }

private:
    WinHandle process_;
};

}  // namespace

// The [Linux] options concern Wine only: here the system runs the game
// itself, and they are ignored.
ProcessStart WinPlatform::StartProcess(const std::string& applicationPath, const std::string& commandLine,
                                       const GameLaunchOptions& options)
{
    // Only the size member is set: the game gets no show command, position or
    // standard handles from the launcher.
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const std::wstring application = WideFromUtf8(applicationPath);
    // CreateProcessW may write into the command line, so it gets a copy.
    std::wstring mutableCommandLine = WideFromUtf8(commandLine);
    if (!calls_.createProcess(application.c_str(), mutableCommandLine.data(), nullptr, nullptr, FALSE,
                              NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process)) {
        const DWORD error = ::GetLastError();
        // A game marked "Run as administrator" (or whose manifest asks for
        // it) cannot be created by a program without those rights; the shell
        // can start it, and asks the player first.
        if (error == kErrorElevationRequired) return StartElevated(applicationPath, commandLine, options);
        return {false, ProcessStart::Step::Game, applicationPath, SystemMessage(error, applicationPath)};
    }
    ::CloseHandle(process.hThread);
    ProcessStart started{true, ProcessStart::Step::Game, applicationPath, {}};
    started.program = std::make_shared<WinStartedProgram>(process.hProcess);
    return started;
}

// The shell's "open" on the game, as a double click would start it: Windows
// shows its elevation prompt and starts the game with administrator rights
// once the player agrees. An elevated program does not inherit the current
// folder (it would start in the system folder), so the launcher's folder is
// named; the process handle stays with the launcher for the watch of the
// game's first seconds.
ProcessStart WinPlatform::StartElevated(const std::string& applicationPath, const std::string& commandLine,
                                        const GameLaunchOptions& options)
{
    const std::wstring file = WideFromUtf8(applicationPath);
    const std::wstring parameters = WideFromUtf8(ArgumentsOf(std::string_view(commandLine)));
    const std::wstring folder = WideFromUtf8(options.launcherFolder.empty() ? CurrentDirectory()
                                                                            : options.launcherFolder);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The launcher shows its own box on a failure; the shell shows none.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.hwnd = WinOwnerWindow::Get();
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!calls_.shellExecute(&info)) {
        const DWORD error = ::GetLastError();
        ProcessStart refused{false, ProcessStart::Step::Game, applicationPath, SystemMessage(error, applicationPath)};
        if (error == ERROR_CANCELLED) refused.problem = ProcessStart::Problem::ElevationDeclined;
        return refused;
    }
    ProcessStart started{true, ProcessStart::Step::Game, applicationPath, {}};
    // Without a handle (the shell handed the start on) there is nothing to
    // watch: the game counts as started.
    if (info.hProcess != nullptr) started.program = std::make_shared<WinStartedProgram>(info.hProcess);
    return started;
}

int WinPlatform::ShellOpenDefault(const std::string& file, const std::string& parameters, const std::string& directory,
                                  int showCommand)
{
    HINSTANCE result = ::ShellExecuteW(WinOwnerWindow::Get(), nullptr, WideFromUtf8(file).c_str(),
                                       WideFromUtf8(parameters).c_str(), WideFromUtf8(directory).c_str(), showCommand);
    // The shell reports through a fake instance handle: a small number.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(result));
}

NamedObjectResult WinPlatform::OpenNamedObject(const std::string& name)
{
    return WinNamedMutex::CreateOrOpen(name, StartedByHandover().has_value());
}

// The system's version library answers one path at a time; the names of the
// translations and keys are taken from the block itself, and every value
// from the library's own query, in UTF-16 and so whole in any code page.
std::optional<VersionStrings> WinPlatform::ReadVersionStrings(const std::string& path)
{
    const std::wstring widePath = WideFromUtf8(path);
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(widePath.c_str(), &handle);
    if (size == 0) return std::nullopt;
    std::vector<unsigned char> block(size);
    if (!::GetFileVersionInfoW(widePath.c_str(), handle, size, block.data())) return std::nullopt;

    VersionStrings reading;
    void* value = nullptr;
    UINT length = 0;
    if (::VerQueryValueW(block.data(), L"\\", &value, &length)) reading.TakeFixedFileInfo(value, length);
    if (::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length))
        reading.TakeTranslations(value, length);
    for (const pe::StringTable16& table : pe::ResourceStringTables(block.data(), block.size())) {
        const std::wstring code(table.name.begin(), table.name.end());
        VersionStrings::Table converted{Utf8FromWide(code), {}};
        for (const auto& [name, text] : table.strings) {
            const std::wstring key(name.begin(), name.end());
            if (key.empty() || key.find(L'\\') != std::wstring::npos) continue;
            const std::wstring query = L"\\StringFileInfo\\" + code + L"\\" + key;
            converted.values.emplace_back(Utf8FromWide(key),
                                          ::VerQueryValueW(block.data(), query.c_str(), &value, &length)
                                              ? Utf8FromWide(TextIn(block, value))
                                              : std::string());
        }
        reading.tables.push_back(std::move(converted));
    }
    return reading;
}

}  // namespace platform::windows

namespace platform {

std::unique_ptr<Platform> CreateSystemPlatform() { return std::make_unique<windows::WinPlatform>(); }

}  // namespace platform
