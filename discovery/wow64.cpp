#include "discovery/wow64.h"

#include <windows.h>

bool IsWow64() {
#ifdef _WIN64
    return true;
#else
    typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, PBOOL);
    // Looked up at run time: Windows before XP SP2 has no IsWow64Process.
    auto fn = (IsWow64ProcessFn)GetProcAddress(GetModuleHandleW(L"kernel32"), "IsWow64Process");
    if (!fn) return false;
    BOOL wow64 = FALSE;
    fn(GetCurrentProcess(), &wow64);
    return wow64 != FALSE;
#endif
}
