/* Prints the text of a message box on the screen, line for line as the user
 * reads it: the text of its static controls other than the icon. The box is
 * the dialog of the caption given. For the programs built without the test
 * journal, whose boxes only the screen shows.
 *   BoxText.exe CAPTION
 * Exit status: 0 printed, 1 no such box, 2 usage. */
#include <windows.h>

#include <stdio.h>

static BOOL CALLBACK PrintText(HWND child, LPARAM unused)
{
    char name[16];
    char text[2048];
    (void)unused;
    if (GetClassNameA(child, name, sizeof name) == 0 || lstrcmpiA(name, "Static") != 0) return TRUE;
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) return TRUE;
    if (GetWindowTextA(child, text, sizeof text) > 0) printf("%s\n", text);
    return TRUE;
}

int main(int argc, char** argv)
{
    HWND box;
    if (argc != 2) return 2;
    /* Message boxes are dialogs: the system's dialog class. */
    box = FindWindowA("#32770", argv[1]);
    if (box == NULL) return 1;
    EnumChildWindows(box, PrintText, 0);
    return 0;
}
