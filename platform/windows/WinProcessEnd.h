// How a started program ended, as the launcher reports it: the game it
// watches and the newer copy of itself it starts.
#pragma once

#include <windows.h>

#include <optional>

#include "platform/Platform.h"

namespace platform::windows {

// Its exit code with the system's words for a status code (an exception, a
// missing library), without waiting; nothing while it runs.
std::optional<ProcessEnd> EndOfProcess(HANDLE process);

}  // namespace platform::windows
