// Prints the virtual screen's size as the window system sees it, as
// "WIDTHxHEIGHT": the screen tests change the monitors and ask a fresh
// process, since GDK reads them when it opens the display.
#include <cstdio>

#include "platform/WindowSystem.h"

int main()
{
    auto system = platform::CreateSystemWindowSystem();
    system->Initialize();
    int width = 0, height = 0;
    system->VirtualScreenSize(width, height);
    std::printf("%dx%d\n", width, height);
    return 0;
}
