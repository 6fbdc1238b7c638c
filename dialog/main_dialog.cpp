#include "dialog/main_dialog.h"

#include "dialog/accessible.h"
#include "dialog/dialog_state.h"
#include "dialog/display_scale.h"
#include "dialog/install_action.h"
#include "dialog/skin_focus.h"
#include "dialog/target_list.h"

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_dialog.skin && g_dialog.skin->DispatchMouse(dialog, message, wParam, lParam)) return 0;
    switch (message) {
        case WM_INITDIALOG:
            return SetUpDialog(dialog);
        case WM_PAINT:
            return PaintDialog(dialog);
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: {
                    // Enter from the dialog manager: on the link or CANCEL it is theirs; else the
                    // default, INSTALL or FINISH.
                    int focus = SkinFocus(dialog);
                    if ((focus == kItemLink || focus == kItemCancel) && ActivateItem(dialog, focus)) return 0;
                    return InstallAction(dialog);
                }
                case IDCANCEL:
                    return CloseDialog(dialog);
                case kTargetList:
                    OnTargetListNotify(dialog, HIWORD(wParam));
                    return 0;
                case kHiddenButton:
                    // Space or Enter while a skinned element has the focus (the hidden button
                    // holds the keyboard for it); Enter without one is the default, INSTALL
                    // or FINISH. The dialog's own clicks only move the focus.
                    if (HIWORD(wParam) != BN_CLICKED || g_dialog.clickingHidden) return 0;
                    if (!ActivateSkinFocus(dialog) && (GetKeyState(VK_RETURN) & 0x8000)) return InstallAction(dialog);
                    return 0;
                default:
                    return 0;
            }
        case WM_NEXTDLGCTL:
            // Tab and Shift+Tab from the dialog manager: through the skinned elements too.
            if (LOWORD(lParam)) return 0;
            MoveSkinFocus(dialog, wParam != 0);
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
            return 1;
        case WM_GETOBJECT: {
            LRESULT answer = AnswerGetObject(dialog, wParam, lParam);
            if (!answer) return 0;
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, answer);
            return 1;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) PostMessageW(dialog, WM_SKINREFOCUS, 0, 0);
            return 0;
        case WM_SKINREFOCUS: {
            int item = g_dialog.focusItem;
            if (item != kItemNone && item != kItemList && GetForegroundWindow() == dialog &&
                GetFocus() != GetDlgItem(dialog, kHiddenButton))
                SetFocus(GetDlgItem(dialog, kHiddenButton));
            return 1;
        }
        case WM_SKINACTIVATE:
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, ActivateItem(dialog, (int)wParam) ? 1 : 0);
            return 1;
        case WM_SKINCOMMAND:
            return OnSkinCommand(dialog, (int)wParam);
        case WM_DPICHANGED:
            ChangeDpi(dialog, LOWORD(wParam), (const RECT*)lParam);
            return 0;
        case WM_GETDPISCALEDSIZE:
            ScaledWindowSize((int)wParam, (SIZE*)lParam);
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
            return 1;
        case WM_DESTROY:
            DisconnectAccessible();
            if (g_dialog.listFont) {
                SendDlgItemMessageW(dialog, kTargetList, WM_SETFONT, 0, FALSE);
                DeleteObject(g_dialog.listFont);
                g_dialog.listFont = nullptr;
            }
            return 0;
        default:
            return 0;
    }
}
