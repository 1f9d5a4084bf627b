/* A stand-in for the game client: says where it was started and ends. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    char folder[MAX_PATH];
    char text[MAX_PATH + 64];
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    GetCurrentDirectoryA(sizeof folder, folder);
    wsprintfA(text, "The game would start here.\n\nFolder: %s", folder);
    MessageBoxA(NULL, text, "Tolvendrik demo client", MB_OK | MB_ICONINFORMATION);
    return 0;
}
