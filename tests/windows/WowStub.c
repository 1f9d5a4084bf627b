/* Stands in for the game in the Windows tests. When started it writes what
 * the launcher handed it into "started.txt" beside itself: its current
 * directory on the first line, its command line on the second. */
#include <windows.h>

static void AppendLine(HANDLE file, const char* text)
{
    DWORD done = 0;
    WriteFile(file, text, lstrlenA(text), &done, NULL);
    WriteFile(file, "\r\n", 2, &done, NULL);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR arguments, int show)
{
    char folder[MAX_PATH * 2];
    char report[MAX_PATH * 2 + 16];
    char current[MAX_PATH * 2];
    DWORD length;
    int i;
    HANDLE file;

    (void)instance;
    (void)previous;
    (void)arguments;
    (void)show;

    length = GetModuleFileNameA(NULL, folder, sizeof folder);
    if (length == 0 || length >= sizeof folder) return 1;
    for (i = (int)length - 1; i >= 0 && folder[i] != '\\'; --i) folder[i] = '\0';
    lstrcpyA(report, folder);
    lstrcatA(report, "started.txt");

    current[0] = '\0';
    GetCurrentDirectoryA(sizeof current, current);

    /* Written under another name first, so that a test that sees the report
     * sees it whole. */
    {
        char partial[MAX_PATH * 2 + 32];
        lstrcpyA(partial, report);
        lstrcatA(partial, ".part");
        file = CreateFileA(partial, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (file == INVALID_HANDLE_VALUE) return 1;
        AppendLine(file, current);
        AppendLine(file, GetCommandLineA());
        CloseHandle(file);
        MoveFileExA(partial, report, MOVEFILE_REPLACE_EXISTING);
    }
    return 0;
}
