/* Stands in for the game in the Windows tests. When started it writes what
 * the launcher handed it into "started.txt" beside itself, in UTF-8: its
 * current directory on the first line, its command line on the second. A
 * file "behaviour.txt" beside it says what it does then:
 *   exit N   ends at once with the exit code N (a game that fails to start);
 *   stay     runs on until a file "stop.txt" appears beside it (at most a
 *            minute), then writes "stopped.txt" (it outlived the launcher).
 * Without that file it ends at once with the exit code 0. Every name goes
 * through the wide calls, so that it runs from a folder of any name under
 * any ANSI code page, as the game does. */
#include <windows.h>

#define kPathRoom (MAX_PATH * 2 + 32)

static void AppendLine(HANDLE file, const wchar_t* text)
{
    char utf8[kPathRoom * 4];
    DWORD done = 0;
    int size = WideCharToMultiByte(CP_UTF8, 0, text, lstrlenW(text), utf8, sizeof utf8, NULL, NULL);
    if (size > 0) WriteFile(file, utf8, (DWORD)size, &done, NULL);
    WriteFile(file, "\r\n", 2, &done, NULL);
}

/* The full path of NAME beside the stub, in OUT (kPathRoom). */
static void Beside(const wchar_t* folder, const wchar_t* name, wchar_t* out)
{
    lstrcpyW(out, folder);
    lstrcatW(out, name);
}

static int Behave(const wchar_t* folder)
{
    wchar_t path[kPathRoom];
    char text[64];
    DWORD done = 0;
    HANDLE file;
    int code = 0;
    int i;

    Beside(folder, L"behaviour.txt", path);
    file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return 0;
    ReadFile(file, text, sizeof text - 1, &done, NULL);
    CloseHandle(file);
    text[done] = '\0';
    if (text[0] == 'e') {
        for (i = 5; text[i] >= '0' && text[i] <= '9'; ++i) code = code * 10 + (text[i] - '0');
        return code;
    }
    Beside(folder, L"stop.txt", path);
    for (i = 0; i < 1200 && GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
    Beside(folder, L"stopped.txt", path);
    file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        AppendLine(file, L"stopped");
        CloseHandle(file);
    }
    return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR arguments, int show)
{
    wchar_t folder[MAX_PATH * 2];
    wchar_t report[kPathRoom];
    wchar_t partial[kPathRoom];
    wchar_t current[MAX_PATH * 2];
    DWORD length;
    int i;
    HANDLE file;

    (void)instance;
    (void)previous;
    (void)arguments;
    (void)show;

    length = GetModuleFileNameW(NULL, folder, MAX_PATH * 2);
    if (length == 0 || length >= MAX_PATH * 2) return 1;
    for (i = (int)length - 1; i >= 0 && folder[i] != L'\\'; --i) folder[i] = L'\0';
    Beside(folder, L"started.txt", report);

    current[0] = L'\0';
    GetCurrentDirectoryW(MAX_PATH * 2, current);

    /* Written under another name first, so that a test that sees the report
     * sees it whole. */
    Beside(folder, L"started.txt.part", partial);
    file = CreateFileW(partial, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return 1;
    AppendLine(file, current);
    AppendLine(file, GetCommandLineW());
    CloseHandle(file);
    MoveFileExW(partial, report, MOVEFILE_REPLACE_EXISTING);
    return Behave(folder);
}
