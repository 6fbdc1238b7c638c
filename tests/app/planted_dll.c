/* A DLL planted beside the installer under a system DLL's name. Whoever loads it gets
   its own path written to "<this dll>.loaded"; that file existing is the finding. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    WCHAR record[MAX_PATH + 16];
    char loader[MAX_PATH];
    DWORD length = GetModuleFileNameW(self, record, MAX_PATH);
    if (!length || length >= MAX_PATH) return TRUE;
    lstrcatW(record, L".loaded");
    DWORD loaderLength = GetModuleFileNameA(NULL, loader, MAX_PATH);
    HANDLE file = CreateFileW(record, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return TRUE;
    DWORD written;
    WriteFile(file, loader, loaderLength, &written, NULL);
    WriteFile(file, "\r\n", 2, &written, NULL);
    CloseHandle(file);
    return TRUE;
}
