#include "install/own_plugin_folder.h"

#include <windows.h>

#include <string.h>

#include "discovery/path_text.h"

bool OwnPluginFolder(wchar_t* folder, int capacity) {
    // The 64-bit view's ProgramFilesDir is the native folder on 64-bit Windows; on 32-bit
    // Windows there is one view, which the flag leaves as it is.
    wchar_t programFiles[MAX_PATH] = L"";
    DWORD size = (CountOf(programFiles) - 1) * sizeof(wchar_t), type = 0;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return false;
    LONG status = RegQueryValueExW(key, L"ProgramFilesDir", nullptr, &type, (BYTE*)programFiles, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0) return false;
    programFiles[size / sizeof(wchar_t)] = 0;
    // A drive and a folder on it, nothing relative or to expand.
    if (!(programFiles[1] == ':' && programFiles[2] == '\\') || wcschr(programFiles, 0x25)) return false;
    return CopyText(folder, capacity, programFiles) && EnsureTrailingBackslash(folder, capacity) &&
           AppendText(folder, capacity, L"" OWN_PLUGIN_FOLDER) && EnsureTrailingBackslash(folder, capacity);
}
