#include "platform/windows/WinNamedMutex.h"

#include "platform/windows/WinText.h"
#include "platform/windows/WinWindowSystem.h"

namespace platform::windows {

NamedObjectResult WinNamedMutex::CreateOrOpen(const std::string& name)
{
    HANDLE handle = ::CreateMutexW(nullptr, FALSE, WideFromUtf8(name).c_str());
    // Read right after the call: anything in between may overwrite it.
    const DWORD error = ::GetLastError();

    NamedObjectResult result;
    if (handle != nullptr) {
        result.alreadyExisted = error == ERROR_ALREADY_EXISTS;
        result.object = std::make_unique<WinNamedMutex>(handle);
    } else if (error == ERROR_ACCESS_DENIED) {
        // The name exists, made by a copy whose rights this one lacks (the
        // same user's launcher started as administrator): a running copy all
        // the same, to be called forward without a handle of our own.
        result.alreadyExisted = true;
        result.object = std::make_unique<WinNamedMutex>(nullptr);
    }
    return result;
}

bool WinNamedMutex::CallHolder() { return WinWindowSystem::BringOtherCopyForward(); }

}  // namespace platform::windows
