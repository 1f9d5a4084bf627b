// The test journal's file on Win32: one WriteFile with FILE_APPEND_DATA,
// which the system places at the end of the file as a whole.
#include "platform/common/TestJournal.h"

#include <windows.h>

#include <string>

#include "platform/windows/WinHandle.h"

namespace platform {

void TestJournal::AppendToFile(const char* path, const std::string& line)
{
    // The path comes from the environment through getenv, in the ANSI code
    // page: it is read in that page, and opened with the wide call.
    const int units = ::MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (units <= 0) return;
    std::wstring widePath(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path, -1, widePath.data(), units);
    windows::WinHandle file(::CreateFileW(widePath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    DWORD written = 0;
    ::WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace platform
