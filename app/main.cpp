// Process entry of the installer: one instance per logon, one skinned modal dialog.
#include <windows.h>

#include "app/dialog_state.h"
#include "app/main_dialog.h"
#include "app/safe_loading.h"
#include "deploy/payload.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Before anything can load a library: nothing is ever loaded from the download folder.
    RestrictDllSearch();

    // A second copy leaves the running one alone and ends quietly.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, " ");
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (mutex) CloseHandle(mutex);
        return 0;
    }
    g_dialog.instance = instance;
    g_deploy.module = instance;
    g_dialog.layout.Reset();
    g_dialog.skin = new JWindow(&g_dialog.canvas, instance);

    // The dialog always ends with 0; anything else means it could not run.
    if (DialogBoxParamA(instance, "main", nullptr, MainDialogProc, 0) != 0)
        MessageBoxA(nullptr, "E", nullptr, MB_OK);

    delete g_dialog.skin;
    g_dialog.skin = nullptr;
    if (mutex) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
    return 0;
}
