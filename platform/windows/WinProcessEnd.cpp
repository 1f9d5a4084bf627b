#include "platform/windows/WinProcessEnd.h"

#include <string>

#include "platform/windows/WinText.h"

namespace platform::windows {

namespace {

// The system's words for a status code that a process ended with (an
// exception, a missing library: 0xC0000135), from the status texts of
// ntdll; nothing for the codes a program chooses itself, which mean only
// what that program says they mean.
std::string StatusMeaning(DWORD code)
{
    if (code < 0x80000000u) return {};
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return {};
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, ntdll, code, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length > 0 && buffer != nullptr ? Utf8FromWide({buffer, length}) : std::string();
    if (buffer != nullptr) ::LocalFree(buffer);
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
    // Texts that wait for inserts would show their placeholders.
    if (text.find('%') != std::string::npos) return {};
    return text;
}

}  // namespace

std::optional<ProcessEnd> EndOfProcess(HANDLE process)
{
    if (::WaitForSingleObject(process, 0) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!::GetExitCodeProcess(process, &code)) return std::nullopt;
    return ProcessEnd{false, code, StatusMeaning(code)};
}

}  // namespace platform::windows
