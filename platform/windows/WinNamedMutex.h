// The single-instance marker on Windows: a named mutex that is never waited
// on. Its existence alone tells that a copy runs; the system removes it when
// the last handle is closed, also when a holder crashes.
#pragma once

#include <string>

#include "platform/Platform.h"
#include "platform/windows/WinHandle.h"

namespace platform::windows {

class WinNamedMutex : public NamedObject {
public:
    explicit WinNamedMutex(HANDLE handle) : handle_(handle) {}
    ~WinNamedMutex() override;
    WinNamedMutex(const WinNamedMutex&) = delete;
    WinNamedMutex& operator=(const WinNamedMutex&) = delete;

    // CreateMutexW (no security attributes, not owned) followed at once by
    // GetLastError, which says whether the name already existed. Null when
    // the name cannot be had (too long, a name of another kind of object):
    // the guard lets the copy run then. `takeOver`: this copy was started by
    // the copy that holds the name, to replace it (ProgramUpdate.h), and
    // holds the object as its own, an existing one included.
    static NamedObjectResult CreateOrOpen(const std::string& name, bool takeOver);

    // The object this copy holds as the running copy (the one it created or
    // took over), for the newer copy it starts to inherit: null when it
    // holds none.
    static HANDLE HeldByThisCopy();

    // A mutex carries no messages: the calling copy finds the holder's
    // window itself and brings it forward.
    bool CallHolder() override;

private:
    WinHandle handle_;
};

}  // namespace platform::windows
