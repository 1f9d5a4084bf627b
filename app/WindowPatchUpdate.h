// The window's update of the game's patches, made for this system.
#pragma once

#include "launcher/PatchUpdate.h"

namespace app {

// For launcher::MakeUpdateRunner: the session of the settings' patch list.
launcher::UpdateRunner MakeWindowPatchUpdate();

}  // namespace app
