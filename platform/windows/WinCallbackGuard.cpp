/*
 * Stores the first exception that escapes a guarded handler in one static slot, until the message
 * loop rethrows it.
 */
#include "platform/windows/WinCallbackGuard.h"

namespace platform::windows {

void WinCallbackGuard::Keep(std::exception_ptr error) noexcept
{
    if (!pending_) pending_ = std::move(error);
}

void WinCallbackGuard::RethrowPending()
{
    if (!pending_) return;
    std::exception_ptr error = std::move(pending_);
    // Emptied before rethrowing, so the next round can keep its own first exception.
    pending_ = nullptr;
    std::rethrow_exception(error);
}

}  // namespace platform::windows
