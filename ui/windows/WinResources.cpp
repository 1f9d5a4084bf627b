// The built-in files on Windows: RCDATA resources of the executable, named by
// their file names (see Launcher.rc), found through the platform layer.
#include "ui/Resources.h"

#include "platform/ProgramResources.h"

namespace ui {

std::span<const std::uint8_t> FindResource(std::string_view name) { return platform::FindProgramResource(name); }

}  // namespace ui
