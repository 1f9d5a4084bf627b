// The test journal's file on Win32: one WriteFile with FILE_APPEND_DATA,
// which the system places at the end of the file as a whole.
#include "platform/common/TestJournal.h"

#include <windows.h>

#include "platform/windows/WinHandle.h"

namespace platform {

void TestJournal::AppendToFile(const char* path, const std::string& line)
{
    windows::WinHandle file(::CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    DWORD written = 0;
    ::WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace platform
