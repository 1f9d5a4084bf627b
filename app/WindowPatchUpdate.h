// The window's update of the game's patches, and of the launcher itself,
// made for this system.
#pragma once

#include "launcher/PatchUpdate.h"
#include "launcher/ProgramSwap.h"

namespace app {

// For launcher::MakeUpdateRunner: the session of the settings' patch list.
launcher::UpdateRunner MakeWindowPatchUpdate();

// For launcher::SystemProgramSwap: the launcher's own update through this
// system's side (platform/ProgramUpdate.h). Empty where the system has none
// yet: the launcher then never updates itself.
launcher::ProgramSwapSystem MakeProgramSwapSystem();

}  // namespace app
