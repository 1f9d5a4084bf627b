// Icons for the windows and the task bar.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/WindowSystem.h"

namespace platform::windows {

class WinIcon {
public:
    // An icon from the image whose width is closest to `size` (the larger
    // one on a tie), or null when there is none. The caller destroys it.
    static HICON FromImages(const std::vector<IconImage>& images, int size);
    // The program's icon group MAINICON at the given size, or null when the
    // program has none. The caller destroys it.
    static HICON FromProgramResource(int size);
};

}  // namespace platform::windows
