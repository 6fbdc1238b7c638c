// Folder of an application registered under a known key.
#pragma once

#include <windows.h>

// Reads the default value of keyPath\subkeyPath (a program path or command line) and
// reduces it to the program's folder with its trailing backslash, leading quote removed.
// Returns output (kRegText characters) holding the folder, or null.
wchar_t* LookupAppFolder(HKEY root, const wchar_t* keyPath, const wchar_t* subkeyPath, wchar_t* output);
