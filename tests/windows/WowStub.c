/* Stands in for the game in the Windows tests. When started it writes what
 * the launcher handed it into "started.txt" beside itself: its current
 * directory on the first line, its command line on the second. A file
 * "behaviour.txt" beside it says what it does then:
 *   exit N   ends at once with the exit code N (a game that fails to start);
 *   stay     runs on until a file "stop.txt" appears beside it (at most a
 *            minute), then writes "stopped.txt" (it outlived the launcher).
 * Without that file it ends at once with the exit code 0. */
#include <windows.h>

static void AppendLine(HANDLE file, const char* text)
{
    DWORD done = 0;
    WriteFile(file, text, lstrlenA(text), &done, NULL);
    WriteFile(file, "\r\n", 2, &done, NULL);
}

/* The full path of NAME beside the stub, in OUT (MAX_PATH * 2 + 32). */
static void Beside(const char* folder, const char* name, char* out)
{
    lstrcpyA(out, folder);
    lstrcatA(out, name);
}

static int Behave(const char* folder)
{
    char path[MAX_PATH * 2 + 32];
    char text[64];
    DWORD done = 0;
    HANDLE file;
    int code = 0;
    int i;

    Beside(folder, "behaviour.txt", path);
    file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return 0;
    ReadFile(file, text, sizeof text - 1, &done, NULL);
    CloseHandle(file);
    text[done] = '\0';
    if (text[0] == 'e') {
        for (i = 5; text[i] >= '0' && text[i] <= '9'; ++i) code = code * 10 + (text[i] - '0');
        return code;
    }
    Beside(folder, "stop.txt", path);
    for (i = 0; i < 1200 && GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
    Beside(folder, "stopped.txt", path);
    file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        AppendLine(file, "stopped");
        CloseHandle(file);
    }
    return 0;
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
    return Behave(folder);
}
