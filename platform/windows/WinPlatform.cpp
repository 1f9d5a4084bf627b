#include "platform/windows/WinPlatform.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <functional>
#include <vector>

#include "platform/common/PeVersionResource.h"
#include "platform/common/ProfileReader.h"
#include "platform/common/Utf8.h"
#include "platform/windows/WinAtomicFile.h"
#include "platform/windows/WinBrowserView.h"
#include "platform/windows/WinHandle.h"
#include "platform/windows/WinNamedMutex.h"
#include "platform/windows/WinOwnerWindow.h"

namespace platform::windows {

namespace {

// The character `code` in the ANSI code page: '?' where the page has none.
// No "best fit": the system would turn characters the page lacks into look-
// alikes (a full-width solidus into '/'), which changes what an address says.
std::string AnsiCharacter(char32_t code)
{
    wchar_t wide[2];
    int units = 1;
    if (code >= 0x10000) {
        wide[0] = static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
        wide[1] = static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        units = 2;
    } else {
        wide[0] = static_cast<wchar_t>(code);
    }
    char narrow[8];
    BOOL lacking = FALSE;
    const int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, units, narrow, sizeof narrow, "?",
                                           &lacking);
    if (size <= 0 || lacking) return "?";
    return std::string(narrow, static_cast<std::size_t>(size));
}

// A settings value as the launcher's texts are on Windows: 8-bit, in the
// system's ANSI code page (the title goes to SetWindowTextA, the addresses
// to ShellExecuteA). The Linux program reads a value character by character,
// a well-formed UTF-8 sequence as UTF-8 and any other byte in the code page;
// so here each UTF-8 sequence becomes its character in the ANSI code page,
// and any other byte already is one and stays. A file saved in the ANSI code
// page thus reads as it always did, one saved in UTF-8 (with or without a
// byte-order mark) gives the same characters as on Linux where the code page
// has them.
std::string AnsiFromSettingsText(std::string_view text)
{
    // With UTF-8 as the ANSI code page (a Windows 10 option) the text is
    // already what the launcher uses.
    if (::GetACP() == CP_UTF8) return std::string(text);
    std::string ansi;
    ansi.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t used = utf8::DecodeOne(text.substr(at), code);
        if (used <= 1) {
            ansi += text[at];  // ASCII, or a byte of the code page
            ++at;
            continue;
        }
        ansi += AnsiCharacter(code);
        at += used;
    }
    return ansi;
}

// The system's text for an error code, without the line break it ends in.
// The one insert that process errors use, %1 ("%1 is not a valid Win32
// application."), names the program; others are left as they stand rather
// than read from arguments that do not exist.
std::string SystemMessage(DWORD error, const std::string& program)
{
    char* buffer = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = length > 0 && buffer != nullptr ? std::string(buffer, length) : std::string();
    if (buffer != nullptr) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.empty()) text = "Error " + std::to_string(error) + ".";
    for (auto at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + program.size()))
        text.replace(at, 2, program);
    return text;
}

// A name from a version block in the ANSI code page, as an ANSI query would
// spell it; nothing when a character has no exact counterpart there, since
// no ANSI query can name it then.
std::optional<std::string> AnsiName(const std::u16string& name)
{
    if (name.empty()) return std::string();
    const auto* wide = reinterpret_cast<const wchar_t*>(name.data());
    const int units = static_cast<int>(name.size());
    // The code page UTF-8 holds every character and takes neither the flag
    // nor the question.
    const bool utf8 = ::GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL lossy = FALSE;
    const int size = ::WideCharToMultiByte(CP_ACP, flags, wide, units, nullptr, 0, nullptr, utf8 ? nullptr : &lossy);
    if (size <= 0 || lossy) return std::nullopt;
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, flags, wide, units, out.data(), size, nullptr, nullptr);
    return out;
}

// The text at a value pointer, up to its first zero byte. When the pointer
// lies in the block the scan stops at the block's end, so a damaged block
// without a terminating zero cannot lead it astray.
std::string TextIn(const std::vector<unsigned char>& block, const void* value)
{
    if (!value) return {};
    const auto* text = static_cast<const char*>(value);
    const auto* begin = reinterpret_cast<const char*>(block.data());
    const auto* end = begin + block.size();
    const std::less<const char*> before;
    if (!before(text, begin) && before(text, end)) return std::string(text, std::find(text, end, '\0'));
    return std::string(text);
}

}  // namespace

// GetModuleFileNameA cuts a path that does not fit and returns a truncated,
// wrong name without failing; the buffer grows until the whole path fits.
void WinPlatform::SelectNewestBrowserMode(const std::string& programFileName)
{
    WinBrowserView::SelectNewestEngineMode(programFileName);
}

std::string WinPlatform::ModuleFileName()
{
    std::string buffer(MAX_PATH + 1, '\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool WinPlatform::IsFolderSeparator(char c) const { return c == '\\' || c == ':'; }

std::optional<std::uint32_t> WinPlatform::FindEntry(const std::string& path)
{
    WIN32_FIND_DATAA data{};
    WinFindHandle search(::FindFirstFileA(path.c_str(), &data));
    if (!search.Valid()) return std::nullopt;
    return data.dwFileAttributes;
}

std::optional<std::uint32_t> WinPlatform::AttributesOf(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return attributes;
}

bool WinPlatform::ChangeDirectory(const std::string& path) { return ::SetCurrentDirectoryA(path.c_str()) != FALSE; }

std::string WinPlatform::CurrentDirectory()
{
    const DWORD needed = ::GetCurrentDirectoryA(0, nullptr);
    if (needed == 0) return {};
    std::string buffer(needed, '\0');
    const DWORD length = ::GetCurrentDirectoryA(needed, buffer.data());
    buffer.resize(length < needed ? length : 0);
    return buffer;
}

std::vector<DirectoryEntry> WinPlatform::ListCurrentDirectory()
{
    std::vector<DirectoryEntry> entries;
    WIN32_FIND_DATAA data{};
    WinFindHandle search(::FindFirstFileA("*", &data));
    if (!search.Valid()) return entries;
    do {
        entries.push_back({data.cFileName, data.dwFileAttributes});
    } while (::FindNextFileA(search.Get(), &data));
    return entries;
}

std::string WinPlatform::ReadProfileString(const std::string& section, const std::string& key,
                                           const std::string& fallback, const std::string& path)
{
    // The program's own reader, as on Linux: the system's profile functions
    // read a UTF-8 file without a byte-order mark in the ANSI code page.
    // The fallback is the launcher's own text and stays as it is.
    const ini::ProfileValue value = ini::ReadProfileValue(path, section, key, fallback);
    if (value.source == ini::ProfileSource::Fallback) return value.text;
    return AnsiFromSettingsText(value.text);
}

int WinPlatform::ReplaceFileContent(const std::string& path, const std::string& bytes)
{
    return WinAtomicFile::Replace(path, bytes);
}

namespace {

// The system's words for a status code that a process ended with (an
// exception, a missing library: 0xC0000135), from the status texts of
// ntdll; nothing for the codes a program chooses itself, which mean only
// what that program says they mean.
std::string StatusMeaning(DWORD code)
{
    if (code < 0x80000000u) return {};
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    if (ntdll == nullptr) return {};
    char* buffer = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, ntdll, code, 0,
        reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = length > 0 && buffer != nullptr ? std::string(buffer, length) : std::string();
    if (buffer != nullptr) ::LocalFree(buffer);
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
    // Texts that wait for inserts would show their placeholders.
    if (text.find('%') != std::string::npos) return {};
    return text;
}

// The game's process, held while the launcher watches it; letting go closes
// the handle and leaves the game alone.
class WinStartedProgram final : public StartedProgram {
public:
    explicit WinStartedProgram(HANDLE process) : process_(process) {}

    std::optional<ProcessEnd> Poll() override
    {
        if (::WaitForSingleObject(process_.Get(), 0) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        if (!::GetExitCodeProcess(process_.Get(), &code)) return std::nullopt;
        return ProcessEnd{false, code, StatusMeaning(code)};
    }
    // Windows programs keep their error output to themselves.
    std::string ErrorOutputTail() override { return {}; }

private:
    WinHandle process_;
};

}  // namespace

// The [Linux] options concern Wine only: here the system runs the game
// itself, and they are ignored.
ProcessStart WinPlatform::StartProcess(const std::string& applicationPath, const std::string& commandLine,
                                       const GameLaunchOptions& /*options*/)
{
    // Only the size member is set: the game gets no show command, position or
    // standard handles from the launcher.
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessA may write into the command line, so it gets a copy.
    std::string mutableCommandLine = commandLine;
    if (!::CreateProcessA(applicationPath.c_str(), mutableCommandLine.data(), nullptr, nullptr, FALSE,
                          NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process)) {
        const DWORD error = ::GetLastError();
        return {false, ProcessStart::Step::Game, applicationPath, SystemMessage(error, applicationPath)};
    }
    ::CloseHandle(process.hThread);
    ProcessStart started{true, ProcessStart::Step::Game, applicationPath, {}};
    started.program = std::make_shared<WinStartedProgram>(process.hProcess);
    return started;
}

int WinPlatform::ShellOpenDefault(const std::string& file, const std::string& parameters, const std::string& directory,
                                  int showCommand)
{
    HINSTANCE result = ::ShellExecuteA(WinOwnerWindow::Get(), nullptr, file.c_str(), parameters.c_str(),
                                       directory.c_str(), showCommand);
    // The shell reports through a fake instance handle: a small number.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(result));
}

NamedObjectResult WinPlatform::OpenNamedObject(const std::string& name) { return WinNamedMutex::CreateOrOpen(name); }

// The system's version library answers one path at a time; the names of the
// translations and keys are taken from the block itself, and every value
// from the library's own query, in its own conversion to the ANSI code page.
std::optional<VersionStrings> WinPlatform::ReadVersionStrings(const std::string& path)
{
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return std::nullopt;
    std::vector<unsigned char> block(size);
    if (!::GetFileVersionInfoA(path.c_str(), handle, size, block.data())) return std::nullopt;

    VersionStrings reading;
    void* value = nullptr;
    UINT length = 0;
    if (::VerQueryValueA(block.data(), "\\", &value, &length)) reading.TakeFixedFileInfo(value, length);
    if (::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length))
        reading.TakeTranslations(value, length);
    for (const pe::StringTable16& table : pe::ResourceStringTables(block.data(), block.size())) {
        const auto code = AnsiName(table.name);
        if (!code) continue;
        VersionStrings::Table converted{*code, {}};
        for (const auto& [name, text] : table.strings) {
            const auto key = AnsiName(name);
            if (!key || key->empty() || key->find('\\') != std::string::npos) continue;
            const std::string query = "\\StringFileInfo\\" + *code + "\\" + *key;
            converted.values.emplace_back(*key, ::VerQueryValueA(block.data(), query.c_str(), &value, &length)
                                                    ? TextIn(block, value)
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
