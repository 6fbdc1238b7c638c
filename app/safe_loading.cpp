#include "app/safe_loading.h"

#include "discovery/path_text.h"

namespace {

// DLLs that the shell's folder picker, ShellExecute and the common controls load by name
// at run time. Loaded first by full path, a later load by name finds them in memory and
// never searches the executable's folder, also where the search cannot be restricted
// (Windows before the KB2533623 update).
const char* const kPreloaded[] = {
    "uxtheme.dll", "userenv.dll", "setupapi.dll", "apphelp.dll", "propsys.dll",  "dwmapi.dll",
    "cryptbase.dll", "oleacc.dll", "clbcatq.dll", "ntmarta.dll", "profapi.dll", "sspicli.dll",
    "version.dll", "winmm.dll",   "shfolder.dll", "comctl32.dll",
};

// Always by full path: a module of the same name from anywhere else is never asked. A DLL
// of that path that is loaded already is only counted once more.
template <typename Proc>
Proc SystemProc(const char* dll, const char* name) {
    HMODULE module = LoadSystemLibrary(dll);
    return module ? (Proc)(void*)GetProcAddress(module, name) : nullptr;
}

bool g_searchRestricted = false;

}  // namespace

bool RestrictDllSearch(HMODULE kernel) {
    // Looked up, not imported: the program must still start where they are missing, to
    // say what is missing.
    auto setDefaultDirectories =
        (BOOL(WINAPI*)(DWORD))(void*)GetProcAddress(kernel, "SetDefaultDllDirectories");
    g_searchRestricted = setDefaultDirectories && setDefaultDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    auto setSearchPathMode = (BOOL(WINAPI*)(DWORD))(void*)GetProcAddress(kernel, "SetSearchPathMode");
    if (setSearchPathMode)
        setSearchPathMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);
    // An empty DLL directory takes the current directory out of the search.
    auto setDllDirectory = (BOOL(WINAPI*)(LPCSTR))(void*)GetProcAddress(kernel, "SetDllDirectoryA");
    if (setDllDirectory) setDllDirectory("");
    for (const char* name : kPreloaded)
        LoadSystemLibrary(name);
    return g_searchRestricted;
}

namespace {
bool g_comStarted = false;
}

bool StartCom() {
    if (g_comStarted) return true;
    auto initialize = SystemProc<HRESULT(WINAPI*)(LPVOID, DWORD)>("ole32.dll", "CoInitializeEx");
    // S_FALSE: initialised before on this thread, which still needs its matching call.
    g_comStarted = initialize && SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    return g_comStarted;
}

void EndCom() {
    if (!g_comStarted) return;
    auto uninitialize = SystemProc<void(WINAPI*)()>("ole32.dll", "CoUninitialize");
    if (uninitialize) uninitialize();
    g_comStarted = false;
}

HMODULE LoadSystemLibrary(const char* name) {
    char path[MAX_PATH + 32];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    if (!JoinPath(path, sizeof path, name)) return nullptr;
    // Without the restricted default search, the altered search order resolves the DLL's
    // own imports from its folder (the system folder) instead of the executable's.
    return LoadLibraryExA(path, nullptr, g_searchRestricted ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH);
}

LPITEMIDLIST ShellBrowseForFolder(BROWSEINFOA* request) {
    StartCom();
    auto browse = SystemProc<LPITEMIDLIST(WINAPI*)(BROWSEINFOA*)>("shell32.dll", "SHBrowseForFolderA");
    return browse ? browse(request) : nullptr;
}

BOOL ShellPathFromItem(LPCITEMIDLIST item, char* path) {
    auto toPath = SystemProc<BOOL(WINAPI*)(LPCITEMIDLIST, LPSTR)>("shell32.dll", "SHGetPathFromIDListA");
    return toPath ? toPath(item, path) : FALSE;
}

void ShellFreeItem(LPITEMIDLIST item) {
    auto release = SystemProc<void(WINAPI*)(LPVOID)>("ole32.dll", "CoTaskMemFree");
    if (release) release(item);
}

HINSTANCE ShellOpen(HWND owner, const char* url) {
    auto execute = SystemProc<HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT)>(
        "shell32.dll", "ShellExecuteA");
    return execute ? execute(owner, "open", url, nullptr, nullptr, SW_SHOWMAXIMIZED) : (HINSTANCE)ERROR_FILE_NOT_FOUND;
}
