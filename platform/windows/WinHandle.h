// Owners of Win32 handles: the handle is closed when its owner goes away,
// on every path. Copying is deleted so that no handle is closed twice.
#pragma once

#include <windows.h>

namespace platform::windows {

// A kernel handle (files, processes, threads, mutexes). Win32 marks "no
// handle" with null for most calls but with INVALID_HANDLE_VALUE for
// CreateFile; both count as empty here.
class WinHandle {
public:
    WinHandle() = default;
    explicit WinHandle(HANDLE handle) : handle_(handle) {}
    ~WinHandle() { Reset(); }
    WinHandle(const WinHandle&) = delete;
    WinHandle& operator=(const WinHandle&) = delete;
    WinHandle(WinHandle&& other) noexcept : handle_(other.Release()) {}
    WinHandle& operator=(WinHandle&& other) noexcept
    {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    explicit operator bool() const { return Valid(); }

    HANDLE Release()
    {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }

    // Closes the handle now and reports whether the system accepted the
    // close (for files, a failed close can mean unwritten data).
    bool Close()
    {
        if (!Valid()) {
            handle_ = nullptr;
            return true;
        }
        const bool closed = ::CloseHandle(handle_) != FALSE;
        handle_ = nullptr;
        return closed;
    }

    void Reset(HANDLE handle = nullptr)
    {
        Close();
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

// A directory search opened by FindFirstFileA, closed with FindClose.
class WinFindHandle {
public:
    explicit WinFindHandle(HANDLE handle) : handle_(handle) {}
    ~WinFindHandle()
    {
        if (Valid()) ::FindClose(handle_);
    }
    WinFindHandle(const WinFindHandle&) = delete;
    WinFindHandle& operator=(const WinFindHandle&) = delete;

    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

private:
    HANDLE handle_;
};

}  // namespace platform::windows
