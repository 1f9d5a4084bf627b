// The application's main window (the hidden application window before there
// is one), published by the window system so that calls made through the
// platform layer, such as the shell's, can name it as their owner.
#pragma once

#include <windows.h>

namespace platform::windows {

class WinOwnerWindow {
public:
    static HWND Get() { return handle_; }
    static void Set(HWND handle) { handle_ = handle; }

private:
    static inline HWND handle_ = nullptr;
};

}  // namespace platform::windows
