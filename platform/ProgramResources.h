// Files built into the running program, found by name. On Windows they are
// the executable's RCDATA resources, named by their file names (the resource
// script lives with the window that uses them, ui/windows/Launcher.rc).
// Linux programs carry such files as linked-in data of their own instead
// (ui/EmbedResources.cmake), so only the Windows layer implements this.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// The bytes of the resource `name`, matched without regard to case; empty
// when there is none. The bytes are mapped with the program image and stay
// valid for the whole run.
std::span<const std::uint8_t> FindProgramResource(std::string_view name);

}  // namespace platform
