// Prints the virtual screen's size as the window system sees it, as
// "WIDTHxHEIGHT", or with the argument "workarea" the rectangle a new window
// is centred on, as "LEFT TOP RIGHT BOTTOM": the screen tests change the
// monitors and ask a fresh process, since GDK reads them when it opens the
// display.
#include <cstdio>
#include <cstring>

#include "platform/WindowSystem.h"

int main(int argc, char** argv)
{
    auto system = platform::CreateSystemWindowSystem();
    system->Initialize();
    if (argc > 1 && std::strcmp(argv[1], "workarea") == 0) {
        const platform::Rect area = system->WorkAreaForNewWindow();
        std::printf("%d %d %d %d\n", area.left, area.top, area.right, area.bottom);
        return 0;
    }
    int width = 0, height = 0;
    system->VirtualScreenSize(width, height);
    std::printf("%dx%d\n", width, height);
    return 0;
}
