// Keeps an elevated installer that runs from a Downloads folder from loading DLLs planted
// beside it: the DLL search is limited to the system folder before anything loads a
// library, and the shell is loaded on demand, by full path, only when it is needed.
#pragma once

#include <windows.h>

// Restricts the DLL search to the system folder, turns on the safe search mode and loads,
// by full system-folder path, the DLLs that the shell, its folder picker and the common
// controls would otherwise look for by name. Call first, with kernel32's handle. Returns
// false when the system cannot restrict the search (Windows 7 without update KB2533623):
// the executable's folder then stays in the search order and must not be run elevated.
bool RestrictDllSearch(HMODULE kernel);
