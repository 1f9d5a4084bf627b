// The built-in files on Windows: RCDATA resources of the executable, named by
// their file names (see Launcher.rc). A resource is mapped with the program
// image, so its bytes stay valid for the whole run.
#include "ui/Resources.h"

#include <windows.h>

// <windows.h> renames FindResource to FindResourceA; ours is not the
// system's.
#undef FindResource

#include <string>

namespace ui {

std::span<const std::uint8_t> FindResource(std::string_view name)
{
    const std::string resourceName(name);
    HMODULE program = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(program, resourceName.c_str(), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    if (found == nullptr) return {};
    HGLOBAL loaded = ::LoadResource(program, found);
    if (loaded == nullptr) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(::LockResource(loaded));
    const DWORD size = ::SizeofResource(program, found);
    if (bytes == nullptr) return {};
    return {bytes, size};
}

}  // namespace ui
