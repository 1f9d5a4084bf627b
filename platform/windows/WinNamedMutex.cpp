#include "platform/windows/WinNamedMutex.h"

#include "platform/windows/WinWindowSystem.h"

namespace platform::windows {

NamedObjectResult WinNamedMutex::CreateOrOpen(const std::string& name)
{
    HANDLE handle = ::CreateMutexA(nullptr, FALSE, name.c_str());
    // Read right after the call: anything in between may overwrite it.
    const DWORD error = ::GetLastError();

    NamedObjectResult result;
    result.alreadyExisted = handle != nullptr && error == ERROR_ALREADY_EXISTS;
    if (handle != nullptr) result.object = std::make_unique<WinNamedMutex>(handle);
    return result;
}

bool WinNamedMutex::CallHolder() { return WinWindowSystem::BringOtherCopyForward(); }

}  // namespace platform::windows
