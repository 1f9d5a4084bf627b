// Keeps C++ exceptions out of the window system's C frames.
//
// GTK calls our signal handlers, and Windows our window procedures (user32,
// and under the browser control, COM), from frames that an exception must
// not cross. Handlers run their work through Run(): an exception that
// escapes is kept, and the message loop rethrows it once the system has
// returned control (RethrowPending), so it reaches the caller of the loop as
// if the handler had been called from C++.
#pragma once

#include <exception>
#include <utility>

namespace platform {

class CallbackGuard {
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

    // Rethrows the first exception kept since the last call, if any. Later
    // ones from the same round are dropped: the first is the cause.
    static void RethrowPending();

private:
    static void Keep(std::exception_ptr error) noexcept;
};

}  // namespace platform
