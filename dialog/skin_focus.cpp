/*
 * Keeps a keyboard focus among the dialog's skinned elements, which are not windows:
 * g_dialog.focusItem names the focused item while the hidden button holds the real keyboard focus,
 * except for the list, which takes it as a window. Items map to element slots through kSlotOfItem,
 * and ItemRect gives each item's client rectangle, from which the focus mark's place and its
 * repaint area follow. MoveSkinFocus walks kTabOrder past items that cannot take the focus now,
 * and SetSkinFocus repaints the old and new marks and tells screen readers. ActivateItem posts
 * WM_SKINCOMMAND with the element's command id, and PaintFocusMark draws the mark during paint.
 */
#include "dialog/skin_focus.h"

#include "dialog/dialog_state.h"
#include "dialog/main_dialog.h"
#include "skin/anchor.h"
#include "skin/button.h"
#include "skin/selector.h"

namespace {

// The element slot of each item; -1 for those that are no skinned element.
const int kSlotOfItem[kItemCount + 1] = {
    -1,          kSlotAnchor,  kSlotFirstComponent, -1, kSlotInstall, kSlotCancel,
    kSlotFinish, kSlotBadge32, kSlotBadge64,        -1, -1,           -1,
};

JElement* ElementOf(int item) {
    // The table has kItemCount + 1 entries, so every item from 0 to kItemCount is a valid index;
    // items out of range or without a slot give null.
    if (item < 0 || item > kItemCount || kSlotOfItem[item] < 0) return nullptr;
    return g_dialog.elements[kSlotOfItem[item]];
}

HWND List() {
    // Null until the canvas has a window, so callers report no list instead of asking a missing
    // dialog.
    return g_dialog.canvas.hwnd ? GetDlgItem(g_dialog.canvas.hwnd, kTargetList) : nullptr;
}

// The extent of a text in the skin's font at a place.
RECT TextRect(const wchar_t* text, int x, int y) {
    // Starts empty at (x, y), so a failed measurement gives an empty rectangle at the place.
    RECT r = {x, y, x, y};
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, g_skin.normalFont);
    SIZE extent = {};
    if (GetTextExtentPoint32W(dc, text, lstrlenW(text), &extent)) {
        r.right = x + extent.cx;
        r.bottom = y + extent.cy;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return r;
}

// The mark's place: the element with a little room around it, so that the element's own
// repaints never touch the mark.
bool MarkRect(int item, RECT* r) {
    // The list draws its own focus and kItemNone has no place, so neither gets a mark.
    if (item == kItemNone || item == kItemList || !ItemRect(item, r)) return false;
    InflateRect(r, Scaled(&g_dialog.canvas, 3), Scaled(&g_dialog.canvas, 3));
    return true;
}

void InvalidateMark(HWND dialog, int item) {
    RECT r;
    if (!MarkRect(item, &r)) return;
    // One more scaled pixel around the mark, so the repaint covers the whole dotted border when it
    // is erased or drawn.
    InflateRect(&r, Scaled(&g_dialog.canvas, 1), Scaled(&g_dialog.canvas, 1));
    InvalidateRect(dialog, &r, FALSE);
}

// The items that take the focus, in reading order.
const int kTabOrder[] = {kItemLink, kItemCheckbox, kItemList, kItemInstall, kItemCancel, kItemFinish};

}  // namespace

bool ItemVisible(int item) {
    // The list and the prompt belong to the install state, the completion text to the
    // finished one; the status strip is always there.
    if (item == kItemList || item == kItemPrompt) return !g_dialog.finishedFlag;
    if (item == kItemCompletion) return g_dialog.finishedFlag != 0;
    if (item == kItemStatus) return true;
    JElement* element = ElementOf(item);
    return element && element->visible;
}

bool ItemFocusable(int item) {
    if (item == kItemList) {
        HWND list = List();
        // The list takes the focus only while it exists, the install state lasts and it is
        // enabled.
        return list && !g_dialog.finishedFlag && IsWindowEnabled(list);
    }
    // Once finished the checkbox takes no focus, even while it is still visible.
    if (item == kItemCheckbox && g_dialog.finishedFlag) return false;
    JElement* element = ElementOf(item);
    // The badges have slots but lie past kItemFinish, so they never take the focus.
    return element && element->visible && element->active && item <= kItemFinish;
}

bool ItemRect(int item, RECT* r) {
    const Layout& layout = g_dialog.layout;
    switch (item) {
        case kItemLink:
            if (!g_dialog.elements[kSlotAnchor]) return false;
            *r = static_cast<JAncor*>(g_dialog.elements[kSlotAnchor])->linkRect;
            return true;
        case kItemCheckbox: {
            auto* box = static_cast<JSelector*>(g_dialog.elements[kSlotFirstComponent]);
            if (!box) return false;
            RECT label = TextRect(box->labelText, box->frameRect.left + box->labelDx,
                                  box->frameRect.top - box->labelDy);
            // The label is measured at its offset from the frame, and the union makes the mark
            // enclose both box and label.
            UnionRect(r, &box->frameRect, &label);
            return true;
        }
        case kItemList: {
            HWND list = List();
            if (!list) return false;
            GetWindowRect(list, r);
            // Screen coordinates to the canvas's client coordinates, the RECT taken as its two
            // corner points.
            MapWindowPoints(nullptr, g_dialog.canvas.hwnd, (POINT*)r, 2);
            return true;
        }
        case kItemInstall:
        case kItemCancel:
        case kItemFinish:
        case kItemBadge32:
        case kItemBadge64: {
            JElement* element = ElementOf(item);
            if (!element) return false;
            *r = static_cast<JButton*>(element)->rect;
            return true;
        }
        case kItemPrompt:
            *r = TextRect(kPromptText, Scaled(&g_dialog.canvas, layout.textX), Scaled(&g_dialog.canvas, layout.textY));
            return true;
        case kItemStatus:
            *r = g_dialog.canvas.statusRect;
            return true;
        case kItemCompletion: {
            SetRectEmpty(r);
            for (int line = 0; line < 3; ++line) {
                // Lines sit at unscaled y 100, 116 and 132; the union of the three is the
                // completion text's extent.
                RECT one = TextRect(kCompletionLines[line], Scaled(&g_dialog.canvas, layout.completionX),
                                    Scaled(&g_dialog.canvas, 100 + 16 * line));
                UnionRect(r, r, &one);
            }
            return true;
        }
        default:
            return false;
    }
}

bool FocusMarksShown(HWND dialog) {
    return g_dialog.keyboardUsed && !(SendMessageW(dialog, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
}

int SkinFocus(HWND dialog) {
    int item = g_dialog.focusItem;
    // A stale focusItem counts as none when the real focus left the window that should hold it,
    // for example to another dialog.
    if (item == kItemList && GetFocus() != GetDlgItem(dialog, kTargetList)) return kItemNone;
    if (item != kItemList && item != kItemNone && GetFocus() != GetDlgItem(dialog, kHiddenButton))
        return kItemNone;
    return item;
}

void SetSkinFocus(HWND dialog, int item) {
    int old = g_dialog.focusItem;
    g_dialog.focusItem = item;
    if (item == kItemList)
        SetFocus(GetDlgItem(dialog, kTargetList));
    else if (GetFocus() != GetDlgItem(dialog, kHiddenButton))
        SetFocus(GetDlgItem(dialog, kHiddenButton));
    // The old mark is erased only when the focus moved; the new one is always invalidated so it
    // appears.
    if (old != item) InvalidateMark(dialog, old);
    InvalidateMark(dialog, item);
    // The item number is also the accessible child id.
    if (item != kItemNone) NotifyWinEvent(EVENT_OBJECT_FOCUS, dialog, OBJID_CLIENT, item);
}

void MoveSkinFocus(HWND dialog, bool backwards) {
    // The keyboard is in use: from now on the focus shows.
    g_dialog.keyboardUsed = 1;
    // Clears the hide-focus UI state so that FocusMarksShown can see the marks shown.
    SendMessageW(dialog, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    const int count = sizeof kTabOrder / sizeof kTabOrder[0];
    int current = -1;
    int focused = SkinFocus(dialog);
    for (int i = 0; i < count; ++i)
        if (kTabOrder[i] == focused) current = i;
    // Each of the count steps tries one position. For example, with six items and Cancel (index 4)
    // focused, forwards tries 5 first, and backwards at step 5 tries ((4 - 5) % 6 + 6) % 6 = 5.
    // With no item focused, forwards starts at 0 and backwards at count - 1. When nothing is
    // focusable the focus stays put.
    for (int step = 1; step <= count; ++step) {
        int i = current < 0 ? (backwards ? count - step : step - 1)
                            : ((current + (backwards ? -step : step)) % count + count) % count;
        if (ItemFocusable(kTabOrder[i])) {
            SetSkinFocus(dialog, kTabOrder[i]);
            return;
        }
    }
}

bool ActivateItem(HWND dialog, int item) {
    if (!ItemFocusable(item)) return false;
    switch (item) {
        case kItemLink: {
            auto* link = static_cast<JAncor*>(g_dialog.elements[kSlotAnchor]);
            link->visited = 1;
            Repaint(link);
            PostMessageW(dialog, WM_SKINCOMMAND, link->commandId, 0);
            return true;
        }
        case kItemCheckbox: {
            // As a click does: checked (2) and unchecked (0) in turn.
            auto* box = static_cast<JSelector*>(g_dialog.elements[kSlotFirstComponent]);
            // Any value below 2 becomes checked, so a third state (1) turns checked as well.
            box->value = box->value >= 2 ? 0 : 2;
            Repaint(box);
            PostMessageW(dialog, WM_SKINCOMMAND, box->commandId, 0);
            return true;
        }
        case kItemList:
            // The list has no command; activating it opens its drop-down.
            SendDlgItemMessageW(dialog, kTargetList, CB_SHOWDROPDOWN, TRUE, 0);
            return true;
        case kItemInstall:
        case kItemCancel:
        case kItemFinish:
            // ElementOf cannot be null here, since ItemFocusable already found the element.
            PostMessageW(dialog, WM_SKINCOMMAND, ElementOf(item)->commandId, 0);
            return true;
        default:
            return false;
    }
}

bool ActivateSkinFocus(HWND dialog) {
    int item = SkinFocus(dialog);
    // The list is left out, so a hidden button click never acts on it.
    return item != kItemNone && item != kItemList && ActivateItem(dialog, item);
}

void PaintFocusMark(HWND dialog, HDC dc) {
    RECT r;
    int item = SkinFocus(dialog);
    if (!FocusMarksShown(dialog) || !ItemVisible(item) || !MarkRect(item, &r)) return;
    // DrawFocusRect combines its dots with the pixels below, so fixed black and white give the
    // same pattern every time; the DC's colours are restored afterwards.
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    DrawFocusRect(dc, &r);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}
