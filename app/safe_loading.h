// Keeps an elevated installer that runs from a Downloads folder from loading DLLs planted
// beside it: the DLL search is limited to the system folder before anything loads a
// library, and the shell is loaded on demand, by full path, only when it is needed.
#pragma once

#include <windows.h>
#include <shlobj.h>

// Restricts the DLL search to the system folder, turns on the safe search mode and loads,
// by full system-folder path, the DLLs that the shell, its folder picker and the common
// controls would otherwise look for by name. Call first, with kernel32's handle. Returns
// false when the system cannot restrict the search (Windows 7 without update KB2533623):
// the executable's folder then stays in the search order and must not be run elevated.
bool RestrictDllSearch(HMODULE kernel);

// Initialises COM on this thread (apartment-threaded) once, before the first shell call
// that needs it. Returns whether COM can be used.
bool StartCom();

// Undoes StartCom at exit, when it initialised COM.
void EndCom();

// Loads a DLL from the system folder by its full path. Returns null when it is missing
// there or the path does not fit.
HMODULE LoadSystemLibrary(const char* name);

// The shell calls the dialog makes, resolved from the system folder's shell32 and ole32
// on first use. Each fails as its API does (null, FALSE or an error code <= 32) when the
// DLL or the export is missing.
LPITEMIDLIST ShellBrowseForFolder(BROWSEINFOA* request);
BOOL ShellPathFromItem(LPCITEMIDLIST item, char* path);
void ShellFreeItem(LPITEMIDLIST item);
HINSTANCE ShellOpen(HWND owner, const char* url);
