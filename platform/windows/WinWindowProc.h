// The one way the system enters our windows. A window class registers
// WindowProcOf<Target>; each message is handed to the Target object tied to
// the window (through its user data) and runs under the callback guard, since
// an exception must not cross user32's frames. Until a window is tied,
// the system's default handling answers.
#pragma once

#include <windows.h>

#include "platform/common/CallbackGuard.h"

namespace platform::windows {

// Ties `window` to `target`: its messages go to target.HandleMessage from
// now on; null unties it.
template <class Target>
void TieWindow(HWND window, Target* target)
{
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(target));
}

// A window created with its Target as the creation parameter is tied at its
// very first message, so that the creation messages reach it too; one
// created without is tied later by TieWindow.
template <class Target>
LRESULT CALLBACK WindowProcOf(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* created = static_cast<Target*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (created != nullptr) TieWindow(window, created);
    }
    auto* target = reinterpret_cast<Target*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (target == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    CallbackGuard::Run([&] { result = target->HandleMessage(window, message, wParam, lParam); });
    return result;
}

}  // namespace platform::windows
