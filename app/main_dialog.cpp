/*
 * Routes the main dialog's messages. The skin sees each message first and, when it takes it, the
 * dialog returns 0. Otherwise setup, painting, OK, Cancel, the target list's notifications and the
 * skin's own commands each go to their handler.
 */
#include "app/main_dialog.h"

#include "app/dialog_state.h"
#include "app/install.h"
#include "app/target_list.h"

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_dialog.skin && g_dialog.skin->DispatchMouse(dialog, message, wParam, lParam)) return 0;
    switch (message) {
        case WM_INITDIALOG:
            return SetUpDialog(dialog);
        case WM_PAINT:
            return PaintDialog(dialog);
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    return InstallAction(dialog);
                case IDCANCEL:
                    return CloseDialog(dialog);
                case kTargetList:
                    // The low word of wParam names the control and the high word carries its
                    // notification code.
                    OnTargetListNotify(dialog, HIWORD(wParam));
                    return 0;
                default:
                    return 0;
            }
        case WM_SKINCOMMAND:
            return OnSkinCommand(dialog, (int)wParam);
        default:
            return 0;
    }
}
