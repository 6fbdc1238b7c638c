// DLLs of the system, loaded only from the system folder by full path: an elevated setup
// started from a Downloads folder never asks for a DLL by name where a planted one of that
// name could answer.
#pragma once

#include <windows.h>

// Loads a DLL from the system folder by its full path. Returns null when it is missing
// there or the path does not fit.
HMODULE LoadSystemLibrary(const wchar_t* name);

// An export of a system-folder DLL, or null when the DLL or the export is missing.
template <typename Proc>
Proc SystemProc(const wchar_t* dll, const char* name) {
    HMODULE module = LoadSystemLibrary(dll);
    return module ? (Proc)(void*)GetProcAddress(module, name) : nullptr;
}

// Tells the loader whether the default DLL search is restricted to the system folder (set
// once at start, before the first load).
void NoteDllSearchRestricted(bool restricted);
