// The program's RCDATA resources through the system's resource functions.
#include "platform/ProgramResources.h"

#include <windows.h>

#include <string>

namespace platform {

std::span<const std::uint8_t> FindProgramResource(std::string_view name)
{
    // Resource names are ASCII, which is the same in UTF-16.
    const std::wstring resourceName(name.begin(), name.end());
    HMODULE program = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(program, resourceName.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (found == nullptr) return {};
    HGLOBAL loaded = ::LoadResource(program, found);
    if (loaded == nullptr) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(::LockResource(loaded));
    const DWORD size = ::SizeofResource(program, found);
    if (bytes == nullptr) return {};
    return {bytes, size};
}

}  // namespace platform
