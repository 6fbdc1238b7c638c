#include "dialog/install_action.h"

#include "deploy/payload.h"
#include "dialog/accessible.h"
#include "dialog/desktop_shell.h"
#include "dialog/display_scale.h"
#include "dialog/dialog_state.h"
#include "dialog/shell_calls.h"
#include "dialog/skin_focus.h"
#include "dialog/target_list.h"
#include "discovery/path_text.h"
#include "install/install.h"
#include "install/product_folder.h"
#include "skin/button.h"
#include "skin/selector.h"

namespace {

const wchar_t kMessageTitle[] = L"Vellucent setup";

// text = "Setup could not write the plug-in file <file> into the folder <folder>".
void StartWithFileAndFolder(wchar_t* text, int capacity) {
    CopyText(text, capacity, L"Setup could not write the plug-in file\n\n");
    AppendText(text, capacity, g_deploy.outcome.firstFailure);
    AppendText(text, capacity, L"\n\ninto the folder\n\n");
    AppendText(text, capacity, g_deploy.targetFolder);
}

// Why a file is not in place, and what to do, after the file and the folder are named.
const wchar_t* WhyAndWhatToDo(DeployFailure reason) {
    switch (reason) {
        case kDeployPathTooLong:
            return L"\n\nIts path is longer than Windows allows for a file (259 characters). Choose a "
                   "folder with a shorter path and press INSTALL again.";
        case kDeployInUse:
            return L"\n\nThe file is in use by a program that lets it be neither replaced nor renamed. "
                   "Close that program (an image editor, a virus scanner or a backup program) and press "
                   "INSTALL again, or choose another folder.";
        case kDeployReadOnly:
            return L"\n\nThe file there is read-only. Clear its read-only attribute (Properties in "
                   "Explorer) and press INSTALL again, or choose another folder.";
        case kDeployFolderMoved:
            return L"\n\nThe folder was moved or replaced while setup was writing to it, so nothing "
                   "was put there. Choose the folder again and press INSTALL again.";
        default:
            return L"\n\nThe file may be in use, the folder may be write-protected or the disk may be "
                   "full. Close any image editor that may have the plug-in open and press INSTALL "
                   "again, or choose another folder.";
    }
}

// Tells the user which file is not in place, in which folder, why, and what to do.
void ReportFailedInstall(HWND dialog) {
    const DeployOutcome& outcome = g_deploy.outcome;
    wchar_t text[2 * kPathText + 800];
    if (outcome.firstReason == kDeployBuildMissing || outcome.firstReason == kDeployDamaged) {
        CopyText(text, CountOf(text),
                 L"This setup program is damaged: it could not load the plug-in file\n\n");
        AppendText(text, CountOf(text), outcome.firstFailure);
        AppendText(text, CountOf(text), L"\n\nthat belongs into the folder\n\n");
        AppendText(text, CountOf(text), g_deploy.targetFolder);
        AppendText(text, CountOf(text), L"\n\nPlease download the setup program again and run the new copy.");
    } else {
        StartWithFileAndFolder(text, CountOf(text));
        AppendText(text, CountOf(text), WhyAndWhatToDo(outcome.firstReason));
    }
    if (outcome.written > 0)
        AppendText(text, CountOf(text),
                   L"\n\nThe other plug-in file was written completely and is in place; the one above "
                   "was not changed.");
    MessageBoxW(dialog, text, kMessageTitle, MB_OK | MB_ICONERROR);
}

// The plug-in is in place, but nothing could take it away again.
void ReportNotRemovable(HWND dialog) {
    wchar_t text[kPathText + 600];
    CopyText(text, CountOf(text), L"The plug-in is installed and in place in the folder\n\n");
    AppendText(text, CountOf(text), g_deploy.targetFolder);
    AppendText(text, CountOf(text),
               L"\n\nbut setup could not record it or write its uninstaller and the Apps & features entry, "
               "so it cannot be removed through Windows. Run setup again to make it removable, or delete "
               "the plug-in files yourself when you no longer need them.");
    MessageBoxW(dialog, text, kMessageTitle, MB_OK | MB_ICONWARNING);
}

// Nothing was installed, since no uninstaller could be put in place safely: this setup's
// own file is not the program that runs (notProven), or the uninstaller's folder is a link
// or others than administrators may change it.
void ReportUnsafeUninstaller(HWND dialog, bool notProven) {
    wchar_t text[kPathText + 600];
    if (notProven) {
        CopyText(text, CountOf(text),
                 L"Setup installed nothing: its own file was replaced or changed after it was started, so it "
                 "cannot be the uninstaller of what it would install.\n\nPlease download the setup program "
                 "again and run the new copy.");
    } else {
        wchar_t folder[MAX_PATH] = L"";
        ProductFolderPath(folder, CountOf(folder), false);
        CopyText(text, CountOf(text), L"Setup installed nothing: the folder for its uninstaller\n\n");
        AppendText(text, CountOf(text), folder);
        AppendText(text, CountOf(text),
                   L"\n\nis a link to another place, or users other than administrators may change it, so a "
                   "program put there could be replaced. Ask your administrator to remove that folder or "
                   "restore its permissions, then run setup again.");
    }
    MessageBoxW(dialog, text, kMessageTitle, MB_OK | MB_ICONERROR);
}

// The chosen folder neither exists nor could be created.
void ReportFolderFailure(HWND dialog, const wchar_t* folder) {
    wchar_t text[kPathText + 400];
    CopyText(text, CountOf(text), L"Setup could not create the folder\n\n");
    AppendText(text, CountOf(text), folder);
    AppendText(text, CountOf(text),
               lstrlenW(folder) >= MAX_PATH - 12
                   ? L"\n\nIts path is longer than Windows allows for a folder. Choose a folder with a "
                     "shorter path and press INSTALL again."
                   : L"\n\nThe disk or its parent folder may be write-protected. Choose another folder "
                     "and press INSTALL again.");
    MessageBoxW(dialog, text, kMessageTitle, MB_OK | MB_ICONERROR);
}

void EnterFinishedState(HWND dialog) {
    g_dialog.finishedFlag = 1;
    for (JElement* element : g_dialog.elements) {
        if (!element) continue;
        element->active = 0;
        element->visible = 0;
    }
    JElement** slot = g_dialog.elements;
    if (slot[kSlotAnchor]) slot[kSlotAnchor]->active = slot[kSlotAnchor]->visible = 1;
    if (slot[kSlotFinish]) slot[kSlotFinish]->active = slot[kSlotFinish]->visible = 1;
    if (slot[kSlotPicture]) slot[kSlotPicture]->visible = 1;

    // The finished state is final: the list leaves the screen and takes no more input.
    HWND list = GetDlgItem(dialog, kTargetList);
    SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0);
    EnableWindow(list, FALSE);
    // Enter then means FINISH: FINISH takes the focus (its mark shows only once the keyboard
    // is used), and Enter on the link opens the link, as before.
    SendMessageW(dialog, DM_SETDEFID, IDOK, 0);
    SetSkinFocus(dialog, kItemFinish);
    const int gone[] = {kItemCheckbox, kItemList,    kItemInstall, kItemCancel,
                        kItemBadge32,  kItemBadge64, kItemPrompt};
    for (int item : gone)
        AnnounceShown(dialog, item, false);
    AnnounceShown(dialog, kItemFinish, true);
    AnnounceShown(dialog, kItemCompletion, true);
    PlaceTargetList(dialog);
    // The old font stays alive while the back buffer still holds it.
    UseNormalFont(&g_dialog.canvas, 16);
    InvalidateRect(dialog, nullptr, TRUE);
}

// The help page in the user's browser. An elevated setup has the desktop's shell start it,
// with the user's ordinary rights; where that shell cannot be asked, it never starts a
// browser with administrator rights but shows the address to open.
void OpenHelpPage(HWND dialog) {
    if (!ProcessIsElevated()) {
        ShellOpen(dialog, L"" VENDOR_HELP_URL);
        return;
    }
    if (StartCom() && OpenThroughDesktopShell(L"" VENDOR_HELP_URL)) return;
    MessageBoxW(dialog,
                "Setup runs with administrator rights and does not start your web browser with "
                "them. To read the installation help, open this address in your browser:\n\n"
                L"" VENDOR_HELP_URL,
                kMessageTitle, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

INT_PTR OnSkinCommand(HWND dialog, int command) {
    switch (command) {
        case kCommandInstall:
            InstallAction(dialog);
            break;
        case kCommandClose:
            SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            break;
        case kCommandHelpPage:
            OpenHelpPage(dialog);
            break;
        case kCommandComponent:
            OnComponentChange(dialog);
            break;
        default:
            break;
    }
    return 0;
}

void OnComponentChange(HWND dialog) {
    // Clicked or pressed with the keyboard: screen readers hear the new state.
    NotifyWinEvent(EVENT_OBJECT_STATECHANGE, dialog, OBJID_CLIENT, kItemCheckbox);
    JElement* install = g_dialog.elements[kSlotInstall];
    if (!install) return;
    if (ComponentSum() != 0) {
        if (!install->visible) {
            ShowElement(install, 1);
            AnnounceShown(dialog, kItemInstall, true);
        }
        return;
    }
    if (install->visible) {
        ShowElement(install, 0);
        AnnounceShown(dialog, kItemInstall, false);
        if (SkinFocus(dialog) == kItemInstall) SetSkinFocus(dialog, kItemCheckbox);
    }
    JButton* button = static_cast<JButton*>(install);
    InvalidateRect(dialog, &button->rect, TRUE);
}

INT_PTR InstallAction(HWND dialog) {
    if (g_dialog.finishedFlag) {
        EndDialog(dialog, 0);
        return 1;
    }
    JElement* install = g_dialog.elements[kSlotInstall];
    if (!install || !install->visible) return 0;
    if (ComponentSum() == 0) return 0;

    // The browse entry names no folder: it asks for one, and a folder chosen is installed
    // into at once, as if picked from the list.
    if (BrowseEntrySelected(dialog) ? !BrowseIntoList(dialog) : !CopySelectedItem(dialog)) return 0;
    // The list is made afresh for every press: each unchecked component once.
    ClearExclusions();
    for (int slot = kSlotFirstComponent; slot <= kSlotLastComponent; ++slot) {
        JElement* element = g_dialog.elements[slot];
        if (element && element->GetValue() == 0)
            AddExclusion(static_cast<JSelector*>(element)->componentName);
    }

    // Complete only when every build the folder gets is written whole and in place.
    InstallResult result = InstallIntoTarget();
    if (g_deploy.outcome.written) g_dialog.wroteAny = 1;
    switch (result) {
        case kFolderUnusable:
            ReportFolderFailure(dialog, g_deploy.targetFolder);
            return 0;
        case kInstallFailed:
            ReportFailedInstall(dialog);
            return 0;
        case kUnsafeUninstallerFolder:
        case kSetupNotProven:
            ReportUnsafeUninstaller(dialog, result == kSetupNotProven);
            return 0;
        case kNotRemovable:
            g_dialog.notRemovable = 1;
            ReportNotRemovable(dialog);
            break;
        case kInstalled:
            break;
    }
    EnterFinishedState(dialog);
    return 0;
}

INT_PTR CloseDialog(HWND dialog) {
    EndDialog(dialog, 0);
    return 1;
}
