#include "app/safe_loading.h"

#include "deploy/system_library.h"

namespace {

// DLLs that the shell's folder picker, ShellExecute and the common controls load by name
// at run time. Loaded first by full path, a later load by name finds them in memory and
// never searches the executable's folder, also where the search cannot be restricted
// (Windows before the KB2533623 update).
const wchar_t* const kPreloaded[] = {
    L"uxtheme.dll", L"userenv.dll", L"setupapi.dll", L"apphelp.dll", L"propsys.dll",  L"dwmapi.dll",
    L"cryptbase.dll", L"oleacc.dll", L"clbcatq.dll", L"ntmarta.dll", L"profapi.dll", L"sspicli.dll",
    L"version.dll", L"winmm.dll",   L"shfolder.dll", L"comctl32.dll",
};

}  // namespace

bool RestrictDllSearch(HMODULE kernel) {
    // Looked up, not imported: the program must still start where they are missing, to
    // say what is missing.
    auto setDefaultDirectories =
        (BOOL(WINAPI*)(DWORD))(void*)GetProcAddress(kernel, "SetDefaultDllDirectories");
    bool restricted = setDefaultDirectories && setDefaultDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    NoteDllSearchRestricted(restricted);
    auto setSearchPathMode = (BOOL(WINAPI*)(DWORD))(void*)GetProcAddress(kernel, "SetSearchPathMode");
    if (setSearchPathMode)
        setSearchPathMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);
    // An empty DLL directory takes the current directory out of the search.
    auto setDllDirectory = (BOOL(WINAPI*)(LPCSTR))(void*)GetProcAddress(kernel, "SetDllDirectoryA");
    if (setDllDirectory) setDllDirectory("");
    for (const wchar_t* name : kPreloaded)
        LoadSystemLibrary(name);
    return restricted;
}

