/*
 * Holds the installed Platform and WindowSystem as raw pointers; each accessor throws
 * std::logic_error while none is installed. Install keeps no ownership: the caller keeps the
 * object alive, and installing nullptr makes the accessor throw again.
 */
#include "platform/Platform.h"

#include <stdexcept>

#include "platform/WindowSystem.h"

namespace platform {

namespace {
Platform* currentPlatform = nullptr;
WindowSystem* currentWindowSystem = nullptr;
}  // namespace

Platform& Current()
{
    if (!currentPlatform) throw std::logic_error("no platform installed");
    return *currentPlatform;
}

void Install(Platform* platform) { currentPlatform = platform; }

WindowSystem& CurrentWindowSystem()
{
    if (!currentWindowSystem) throw std::logic_error("no window system installed");
    return *currentWindowSystem;
}

void InstallWindowSystem(WindowSystem* windowSystem) { currentWindowSystem = windowSystem; }

}  // namespace platform
