#include "dialog/shell_calls.h"

#include "deploy/system_library.h"

namespace {
bool g_comStarted = false;
}

bool StartCom() {
    if (g_comStarted) return true;
    auto initialize = SystemProc<HRESULT(WINAPI*)(LPVOID, DWORD)>(L"ole32.dll", "CoInitializeEx");
    // S_FALSE: initialised before on this thread, which still needs its matching call.
    g_comStarted = initialize && SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    // An elevated process lets no other process's code into it through COM: no custom
    // marshalling (no foreign DLL loaded to unmarshal an object), and servers it calls
    // may identify it but not act as it.
    auto security = SystemProc<decltype(&CoInitializeSecurity)>(L"ole32.dll", "CoInitializeSecurity");
    if (g_comStarted && security)
        security(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IDENTIFY, nullptr,
                 EOAC_NO_CUSTOM_MARSHAL | EOAC_DISABLE_AAA, nullptr);
    return g_comStarted;
}

void EndCom() {
    if (!g_comStarted) return;
    auto uninitialize = SystemProc<void(WINAPI*)()>(L"ole32.dll", "CoUninitialize");
    if (uninitialize) uninitialize();
    g_comStarted = false;
}

LPITEMIDLIST ShellBrowseForFolder(BROWSEINFOW* request) {
    StartCom();
    auto browse = SystemProc<LPITEMIDLIST(WINAPI*)(BROWSEINFOW*)>(L"shell32.dll", "SHBrowseForFolderW");
    return browse ? browse(request) : nullptr;
}

BOOL ShellPathFromItem(LPCITEMIDLIST item, wchar_t* path) {
    auto toPath = SystemProc<BOOL(WINAPI*)(LPCITEMIDLIST, LPWSTR)>(L"shell32.dll", "SHGetPathFromIDListW");
    return toPath ? toPath(item, path) : FALSE;
}

void ShellFreeItem(LPITEMIDLIST item) {
    auto release = SystemProc<void(WINAPI*)(LPVOID)>(L"ole32.dll", "CoTaskMemFree");
    if (release) release(item);
}

HINSTANCE ShellOpen(HWND owner, const wchar_t* url) {
    auto execute = SystemProc<HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT)>(
        L"shell32.dll", "ShellExecuteW");
    return execute ? execute(owner, L"open", url, nullptr, nullptr, SW_SHOWMAXIMIZED) : (HINSTANCE)ERROR_FILE_NOT_FOUND;
}
