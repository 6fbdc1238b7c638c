#include "deploy/system_library.h"

#include "discovery/path_text.h"

namespace {
bool g_searchRestricted = false;
}

void NoteDllSearchRestricted(bool restricted) {
    g_searchRestricted = restricted;
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
    wchar_t path[MAX_PATH + 32];
    UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    if (!JoinPath(path, CountOf(path), name)) return nullptr;
    // Without the restricted default search, the altered search order resolves the DLL's
    // own imports from its folder (the system folder) instead of the executable's.
    return LoadLibraryExW(path, nullptr, g_searchRestricted ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH);
}
