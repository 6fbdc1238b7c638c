/* Stands in for the web browser: registered as the handler of https addresses, it writes
   who started it, whether it runs elevated and the address it was given to the file named
   by its first argument, then ends. */
#include <windows.h>
#include <tlhelp32.h>
#include <stdio.h>

static DWORD ParentOf(DWORD pid) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry;
    DWORD parent = 0;
    entry.dwSize = sizeof entry;
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == pid) parent = entry.th32ParentProcessID;
    CloseHandle(snapshot);
    return parent;
}

int main(int argc, char** argv) {
    HANDLE token;
    TOKEN_ELEVATION elevation = {0};
    DWORD size = 0;
    FILE* record;
    if (argc < 3) return 2;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
        CloseHandle(token);
    }
    record = fopen(argv[1], "w");
    if (!record) return 3;
    fprintf(record, "%lu\n%lu\n%s\n", (unsigned long)ParentOf(GetCurrentProcessId()),
            (unsigned long)elevation.TokenIsElevated, argv[2]);
    fclose(record);
    return 0;
}
