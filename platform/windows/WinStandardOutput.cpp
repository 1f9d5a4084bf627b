// The standard streams on Windows (StandardOutput.h). The launcher is a
// program of the window subsystem: Windows gives it standard handles only
// where its starter passed some (output sent to a file or a pipe, as
// scripts and tests do); started from a console window without that, it has
// none and does not hold up the console. It then joins the console of the
// process that started it, once, and writes there. A console takes UTF-16
// (WriteConsoleW), so that every character shows whatever its code page;
// files and pipes get the UTF-8 bytes as they are.
#include <windows.h>

#include <string>

#include "platform/StandardOutput.h"
#include "platform/windows/WinText.h"

namespace platform {

namespace {

bool Usable(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The console of the starting process, joined at the first write that
// needs it; null when there is none (started from Explorer or a shortcut),
// and then what would have gone there is dropped, as for any window
// program.
HANDLE ParentConsole()
{
    static const HANDLE console = [] {
        if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED) return HANDLE{};
        // ERROR_ACCESS_DENIED: the process has a console already.
        const HANDLE output = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, OPEN_EXISTING, 0, nullptr);
        return output == INVALID_HANDLE_VALUE ? HANDLE{} : output;
    }();
    return console;
}

}  // namespace

void WriteStandard(StandardStream stream, std::string_view text)
{
    HANDLE handle = ::GetStdHandle(stream == StandardStream::Error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (!Usable(handle)) handle = ParentConsole();
    if (handle == nullptr || text.empty()) return;
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        const std::wstring wide = windows::WideFromUtf8(text);
        DWORD written = 0;
        ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    while (!text.empty()) {
        DWORD written = 0;
        if (!::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) || written == 0)
            return;
        text.remove_prefix(written);
    }
}

}  // namespace platform
