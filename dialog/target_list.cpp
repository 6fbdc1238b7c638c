#include "dialog/target_list.h"

#include "deploy/payload.h"
#include "deploy/variant_rule.h"
#include "dialog/accessible.h"
#include "dialog/dialog_state.h"
#include "dialog/shell_calls.h"
#include "dialog/skin_focus.h"
#include "discovery/discover_folders.h"
#include "discovery/path_text.h"
#include "discovery/wow64.h"

const wchar_t kBrowseEntry[] = L"******** BROWSE ********";

namespace {

LRESULT ListMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendDlgItemMessageW(dialog, kTargetList, message, wParam, lParam);
}

// A clicked push button takes the focus from the list, so the closed list shows no
// focus rectangle over the skin.
void ClickHiddenButton(HWND dialog) {
    g_dialog.clickingHidden = 1;
    SendDlgItemMessageW(dialog, kHiddenButton, BM_CLICK, 0, 0);
    g_dialog.clickingHidden = 0;
}

// The folder stands before the browse entry, selected, in the place of a folder that stood
// there already (a browsed one).
void StandBeforeBrowseEntry(HWND dialog, const wchar_t* folder) {
    int browse = g_dialog.browsePosition;
    if (g_dialog.browsedFlag) ListMessage(dialog, CB_DELETESTRING, browse, 0);
    ListMessage(dialog, CB_INSERTSTRING, browse, (LPARAM)folder);
    ListMessage(dialog, CB_SETCURSEL, browse, 0);
    g_dialog.browsedFlag = 1;
}

// Asks the user for a folder. Returns 1 with the scratch path holding it (ending with a
// backslash and usable as the current directory), else 0.
int BrowseForFolder() {
    wchar_t* path = g_dialog.scratchPath;
    LPITEMIDLIST item = ShellBrowseForFolder(&g_dialog.pickerRequest);
    if (!item) return 0;
    int ok = ShellPathFromItem(item, path) && path[0];
    ShellFreeItem(item);
    if (!ok || !EnsureTrailingBackslash(path, CountOf(g_dialog.scratchPath))) return 0;
    return SetCurrentDirectoryW(path) ? 1 : 0;
}

}  // namespace

void SelectGivenFolder(HWND dialog, const wchar_t* folder) {
    LRESULT position = ListMessage(dialog, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)folder);
    if (position == CB_ERR || position >= g_dialog.browsePosition)
        StandBeforeBrowseEntry(dialog, folder);
    else
        ListMessage(dialog, CB_SETCURSEL, position, 0);
    CopySelectedItem(dialog);
}

int CopySelectedItem(HWND dialog) {
    LRESULT position = ListMessage(dialog, CB_GETCURSEL, 0, 0);
    if (position == CB_ERR) return 0;
    LRESULT length = ListMessage(dialog, CB_GETLBTEXTLEN, position, 0);
    if (length == CB_ERR || length >= kTargetText) return 0;
    wchar_t text[kTargetText];
    if (ListMessage(dialog, CB_GETLBTEXT, position, (LPARAM)text) == CB_ERR) return 0;
    CopyText(g_deploy.targetFolder, CountOf(g_deploy.targetFolder), text);
    return 1;
}

bool BrowseEntrySelected(HWND dialog) {
    return ListMessage(dialog, CB_GETCURSEL, 0, 0) == g_dialog.browsePosition + g_dialog.browsedFlag;
}

void FillTargetList(HWND dialog) {
    int added = 0;
    for (int slot = 0; slot < kFolderSlots; ++slot) {
        const FolderEntry& entry = g_folders.candidates[slot];
        if (!entry.path[0]) break;
        wchar_t* item = g_dialog.scratchPath;
        if (!ComposeTargetItem(entry, item, CountOf(g_dialog.scratchPath))) continue;
        ListMessage(dialog, CB_ADDSTRING, 0, (LPARAM)item);
        ++added;
    }
    ListMessage(dialog, CB_ADDSTRING, 0, (LPARAM)kBrowseEntry);
    g_dialog.browsePosition = added;
    g_dialog.browsedFlag = 0;
    ListMessage(dialog, CB_SETCURSEL, 0, 0);
    ClickHiddenButton(dialog);
    CopySelectedItem(dialog);
}

void OnTargetListNotify(HWND dialog, int code) {
    // Once finished, the target is what was installed; nothing may change it or its badges.
    if (g_dialog.finishedFlag) return;
    if (code != CBN_SELCHANGE && code != CBN_SELENDCANCEL) return;
    // A list reached with Tab keeps the focus: the keyboard user goes on from there.
    if (g_dialog.focusItem != kItemList) ClickHiddenButton(dialog);
    if (code != CBN_SELCHANGE) return;

    if (BrowseEntrySelected(dialog)) {
        BrowseIntoList(dialog);
        return;
    }
    CopySelectedItem(dialog);
    UpdateBadges();
}

bool BrowseIntoList(HWND dialog) {
    bool chosen = BrowseForFolder() != 0;
    if (chosen)
        StandBeforeBrowseEntry(dialog, g_dialog.scratchPath);
    else
        ListMessage(dialog, CB_SETCURSEL, 0, 0);
    bool copied = CopySelectedItem(dialog) != 0;
    UpdateBadges();
    return chosen && copied;
}

void UpdateBadgesFor(const wchar_t* folder, bool windows64) {
    JElement* badge32 = g_dialog.elements[kSlotBadge32];
    JElement* badge64 = g_dialog.elements[kSlotBadge64];
    // A show always paints; a hide only clears a badge that is up. Screen readers hear of a
    // badge that comes or goes.
    auto show = [](JElement* badge, int item) {
        if (!badge) return;
        bool was = badge->visible;
        ShowElement(badge, 1);
        if (!was) AnnounceShown(g_dialog.canvas.hwnd, item, true);
    };
    auto hide = [](JElement* badge, int item) {
        if (!badge || !badge->visible) return;
        ShowElement(badge, 0);
        AnnounceShown(g_dialog.canvas.hwnd, item, false);
    };
    VariantList builds = VariantListFor(folder, windows64);
    bool want32 = HasPayloadType(builds, kPayload32);
    bool want64 = HasPayloadType(builds, kPayload64);
    if (want32 && want64) {
        show(badge32, kItemBadge32);
        show(badge64, kItemBadge64);
    } else if (want64) {
        show(badge64, kItemBadge64);
        hide(badge32, kItemBadge32);
    } else {
        hide(badge64, kItemBadge64);
        show(badge32, kItemBadge32);
    }
}

void UpdateBadges() {
    UpdateBadgesFor(g_deploy.targetFolder, IsWow64());
}
