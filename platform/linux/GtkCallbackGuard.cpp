#include "platform/linux/GtkCallbackGuard.h"

namespace platform::linux_gtk {

namespace {
// The GUI runs on one thread; thread_local keeps a stray second GTK thread
// from mixing its errors into ours all the same.
thread_local std::exception_ptr pending;
}  // namespace

void GtkCallbackGuard::Keep(std::exception_ptr error) noexcept
{
    if (!pending) pending = std::move(error);
}

void GtkCallbackGuard::RethrowPending()
{
    if (!pending) return;
    std::exception_ptr error = std::move(pending);
    pending = nullptr;
    std::rethrow_exception(error);
}

}  // namespace platform::linux_gtk
