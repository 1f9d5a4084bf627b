// Keeps C++ exceptions out of GTK's C code.
//
// GTK calls our signal handlers from C frames, which an exception must not
// cross. Handlers run their work through Run(): an exception that escapes is
// kept, and the message loop rethrows it once GTK has returned control
// (RethrowPending), so it reaches the caller of the loop as if the handler
// had been called from C++.
#pragma once

#include <exception>
#include <utility>

namespace platform::linux_gtk {

class GtkCallbackGuard {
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

}  // namespace platform::linux_gtk
