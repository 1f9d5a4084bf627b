#include "platform/common/CallbackGuard.h"

namespace platform {

namespace {
// The GUI runs on one thread; thread_local keeps a stray second GUI thread
// from mixing its errors into ours all the same.
thread_local std::exception_ptr pending;
}  // namespace

void CallbackGuard::Keep(std::exception_ptr error) noexcept
{
    if (!pending) pending = std::move(error);
}

void CallbackGuard::RethrowPending()
{
    if (!pending) return;
    std::exception_ptr error = std::move(pending);
    pending = nullptr;
    std::rethrow_exception(error);
}

}  // namespace platform
