#include "install/own_plugin_folder.h"

#include <windows.h>

#include <string.h>

#include "discovery/path_text.h"

bool OwnPluginFolder(char* folder, int capacity) {
    // The 64-bit view's ProgramFilesDir is the native folder on 64-bit Windows; on 32-bit
    // Windows there is one view, which the flag leaves as it is.
    char programFiles[MAX_PATH] = "";
    DWORD size = sizeof programFiles - 1, type = 0;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return false;
    LONG status = RegQueryValueExA(key, "ProgramFilesDir", nullptr, &type, (BYTE*)programFiles, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0) return false;
    programFiles[size < sizeof programFiles ? size : sizeof programFiles - 1] = 0;
    // A drive and a folder on it, nothing relative or to expand.
    if (!(programFiles[1] == ':' && programFiles[2] == '\\') || strchr(programFiles, 0x25)) return false;
    return CopyText(folder, capacity, programFiles) && EnsureTrailingBackslash(folder, capacity) &&
           AppendText(folder, capacity, OWN_PLUGIN_FOLDER) && EnsureTrailingBackslash(folder, capacity);
}
