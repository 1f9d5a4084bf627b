#include "platform/windows/WinNamedMutex.h"

#include "platform/windows/WinText.h"
#include "platform/windows/WinWindowSystem.h"

namespace platform::windows {

namespace {

// One guard per program: the launcher opens its name once.
HANDLE heldByThisCopy = nullptr;

}  // namespace

WinNamedMutex::~WinNamedMutex()
{
    if (handle_.Get() == heldByThisCopy) heldByThisCopy = nullptr;
}

HANDLE WinNamedMutex::HeldByThisCopy() { return heldByThisCopy; }

NamedObjectResult WinNamedMutex::CreateOrOpen(const std::string& name, bool takeOver)
{
    HANDLE handle = ::CreateMutexW(nullptr, FALSE, WideFromUtf8(name).c_str());
    // Read right after the call: anything in between may overwrite it.
    const DWORD error = ::GetLastError();

    NamedObjectResult result;
    if (handle != nullptr) {
        // The old copy holds the name until the new one has shown its
        // window, and the new one has inherited it from its start; a third
        // start, which takes nothing over, still finds the name taken.
        result.alreadyExisted = error == ERROR_ALREADY_EXISTS && !takeOver;
        if (!result.alreadyExisted) heldByThisCopy = handle;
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
