// Keeps C++ exceptions out of the system's window procedures.
//
// Windows calls our window procedures from its own frames (user32, and under
// the browser control, COM), which an exception must not cross. Handlers run
// their work through Run(): an exception that escapes is kept, and the
// message loop rethrows it once DispatchMessage has returned (RethrowPending),
// so it reaches the caller of the loop as if the handler had been called
// from C++.
#pragma once

#include <exception>
#include <utility>

namespace platform::windows {

class WinCallbackGuard {
public:
    template <class Work>
    static void Run(Work&& work) noexcept
    {
        try {
            std::forward<Work>(work)();
        } catch (...) {
            Keep(std::current_exception());
        }
    }

    // Rethrows the first exception kept since the last call, if any; later
    // ones from the same round are dropped, the first is the cause.
    static void RethrowPending();

private:
    static void Keep(std::exception_ptr error) noexcept;
    static inline std::exception_ptr pending_;
};

}  // namespace platform::windows
