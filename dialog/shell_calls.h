// The shell calls the dialog makes (the folder picker, opening an address), resolved from
// the system folder's shell32 and ole32 on first use, and COM for them.
#pragma once

#include <windows.h>
#include <shlobj.h>

// Initialises COM on this thread (apartment-threaded) once, before the first shell call
// that needs it. Returns whether COM can be used.
bool StartCom();

// Undoes StartCom at exit, when it initialised COM.
void EndCom();

// Each fails as its API does (null, FALSE or an error code <= 32) when the DLL or the
// export is missing.
LPITEMIDLIST ShellBrowseForFolder(BROWSEINFOW* request);
BOOL ShellPathFromItem(LPCITEMIDLIST item, wchar_t* path);
void ShellFreeItem(LPITEMIDLIST item);
HINSTANCE ShellOpen(HWND owner, const wchar_t* url);
