/*
 * Has the user's desktop shell open a web address and tells whether this process's token is
 * elevated. COM entry points are looked up at run time from ole32 and oleaut32, and opening fails
 * if any is missing. DesktopShellDispatch walks from the shell windows collection to the desktop's
 * browser, its active view and that view's shell application, whose ShellExecute runs the "open"
 * verb. Each interface is held in a ComRef, so every one obtained is released, also on an early
 * return.
 */
#include "dialog/desktop_shell.h"

#include <exdisp.h>
#include <shldisp.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "deploy/system_library.h"

namespace {

// SID_STopLevelBrowser, the service the desktop's browser offers for its shell view.
const GUID kTopLevelBrowser = {0x4C96BE40, 0x915C, 0x11CF, {0x99, 0xD3, 0x00, 0xAA, 0x00, 0x4A, 0xE8, 0x37}};

// Releases a COM pointer at scope end.
template <typename T>
struct ComRef {
    // Null until a call fills it through Out() or &p; the destructor releases only a non-null
    // pointer.
    T* p = nullptr;
    ~ComRef() {
        if (p) p->Release();
    }
    void** Out() { return (void**)&p; }
};

struct ComCalls {
    decltype(&CoCreateInstance) create;
    decltype(&SysAllocString) allocString;
    decltype(&SysFreeString) freeString;
    // The three pointers may be used only when this returned true.
    bool Load() {
        create = (decltype(create))(void*)GetProcAddress(LoadSystemLibrary(L"ole32.dll"), "CoCreateInstance");
        HMODULE automation = LoadSystemLibrary(L"oleaut32.dll");
        allocString = (decltype(allocString))(void*)GetProcAddress(automation, "SysAllocString");
        freeString = (decltype(freeString))(void*)GetProcAddress(automation, "SysFreeString");
        return create && allocString && freeString;
    }
};

// The desktop folder view's shell object: desktop window -> its browser -> the active view
// -> the view's background object -> the shell application it belongs to.
bool DesktopShellDispatch(const ComCalls& com, IShellDispatch2** out) {
    ComRef<IShellWindows> windows;
    // CLSCTX_LOCAL_SERVER: the shell windows object is served by the shell's own process.
    if (FAILED(
            com.create(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, windows.Out())))
        return false;
    VARIANT location = {};
    location.vt = VT_I4;
    location.lVal = CSIDL_DESKTOP;
    VARIANT none = {};
    long window = 0;
    ComRef<IDispatch> desktop;
    // S_FALSE, returned when no desktop window is registered, counts as failure, as does a null
    // dispatch.
    if (windows.p->FindWindowSW(&location, &none, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, &desktop.p) !=
            S_OK ||
        !desktop.p)
        return false;
    ComRef<IServiceProvider> services;
    ComRef<IShellBrowser> browser;
    ComRef<IShellView> view;
    ComRef<IDispatch> background;
    ComRef<IShellFolderViewDual> folderView;
    ComRef<IDispatch> application;
    // The chain stops at the first failed step. Only when every step succeeds does *out hold an
    // interface the caller owns.
    return SUCCEEDED(desktop.p->QueryInterface(IID_IServiceProvider, services.Out())) &&
           SUCCEEDED(services.p->QueryService(kTopLevelBrowser, IID_IShellBrowser, browser.Out())) &&
           SUCCEEDED(browser.p->QueryActiveShellView(&view.p)) && view.p &&
           SUCCEEDED(view.p->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.Out())) &&
           SUCCEEDED(background.p->QueryInterface(IID_IShellFolderViewDual, folderView.Out())) &&
           SUCCEEDED(folderView.p->get_Application(&application.p)) && application.p &&
           SUCCEEDED(application.p->QueryInterface(IID_IShellDispatch2, (void**)out));
}

}  // namespace

bool ProcessIsElevated() {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    // A failed query leaves elevated false.
    bool elevated = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
                    elevation.TokenIsElevated;
    CloseHandle(token);
    return elevated;
}

bool OpenThroughDesktopShell(const wchar_t* address) {
    ComCalls com;
    if (!com.Load()) return false;
    ComRef<IShellDispatch2> shell;
    if (!DesktopShellDispatch(com, &shell.p)) return false;
    BSTR file = com.allocString(address);
    BSTR verb = com.allocString(L"open");
    // The zeroed VARIANTs are VT_EMPTY, so no arguments and no folder are passed.
    VARIANT arguments = {}, folder = {}, operation = {}, show = {};
    operation.vt = VT_BSTR;
    operation.bstrVal = verb;
    show.vt = VT_I4;
    show.lVal = SW_SHOWNORMAL;
    // If either string could not be allocated, ShellExecute is not called; SysFreeString accepts
    // the null string.
    bool started = file && verb && SUCCEEDED(shell.p->ShellExecute(file, arguments, folder, operation, show));
    com.freeString(file);
    com.freeString(verb);
    return started;
}
