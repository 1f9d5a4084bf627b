/* Restores a minimised top-level window the way the task bar does: with the
 * system command SC_RESTORE. The window is found by its class once it exists
 * (for up to 20 seconds). Prints "iconic" or "not iconic", the window's state
 * before the command, so that a test can see that it was minimised. With
 * --state-only it only prints the state.
 *   RestoreWindow.exe CLASS [--state-only]
 * Exit status: 0 command sent (or state printed), 1 no such window, 2 usage. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv)
{
    HWND window = NULL;
    int tries;
    int stateOnly = argc == 3 && strcmp(argv[2], "--state-only") == 0;
    if (argc != 2 && !stateOnly) return 2;
    for (tries = 0; tries < 200 && window == NULL; ++tries) {
        window = FindWindowA(argv[1], NULL);
        if (window == NULL) Sleep(100);
    }
    if (window == NULL) return 1;
    printf("%s\n", IsIconic(window) ? "iconic" : "not iconic");
    fflush(stdout);
    if (stateOnly) return 0;
    PostMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    return 0;
}
