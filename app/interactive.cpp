#include "app/interactive.h"

#include "app/exit_codes.h"
#include "dialog/dialog_state.h"
#include "dialog/main_dialog.h"
#include "discovery/path_text.h"

int RunDialog(HINSTANCE instance, const CommandLine& line) {
    g_dialog.instance = instance;
    CopyText(g_dialog.givenFolder, CountOf(g_dialog.givenFolder), line.folder);
    g_dialog.layout.Reset();
    g_dialog.skin = new JWindow(&g_dialog.canvas, instance);
    // The dialog always ends with 0; anything else means it could not run.
    if (DialogBoxParamW(instance, L"main", nullptr, MainDialogProc, 0) != 0)
        MessageBoxW(nullptr, L"E", nullptr, MB_OK);
    delete g_dialog.skin;
    g_dialog.skin = nullptr;
    // Deployment tools tell a cancelled run from an install by the code.
    if (g_dialog.finishedFlag) return g_dialog.notRemovable ? kExitInstallFailed : kExitSuccess;
    return g_dialog.wroteAny ? kExitInstallFailed : kExitUserCancelled;
}
