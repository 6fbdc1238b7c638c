// The keyboard on the skinned dialog: which element has the focus, Tab and Shift+Tab through
// them in reading order, Space and Enter on the focused one, and the focus mark, shown only
// once the keyboard is used (the dialog's UI state).
#pragma once

#include <windows.h>

// The dialog's elements in reading order; each is also its child id for screen readers.
enum SkinItem {
    kItemNone = 0,
    kItemLink = 1,
    kItemCheckbox = 2,
    kItemList = 3,
    kItemInstall = 4,
    kItemCancel = 5,
    kItemFinish = 6,
    kItemBadge32 = 7,
    kItemBadge64 = 8,
    kItemPrompt = 9,
    kItemStatus = 10,
    kItemCompletion = 11,
    kItemCount = 11,
};

// WM_NEXTDLGCTL from the dialog manager's Tab handling: the focus moves to the next (or,
// backwards, the previous) element that can take it now, and the focus mark shows.
void MoveSkinFocus(HWND dialog, bool backwards);

// Gives the element the focus (the list takes it as a window; a skinned element has it
// while the dialog's hidden button holds the keyboard), repaints the marks and tells
// screen readers. kItemNone: no element.
void SetSkinFocus(HWND dialog, int item);

// The element with the focus, kItemNone when none or the list does not have it any more.
int SkinFocus(HWND dialog);

// Space or Enter on the focused element (the hidden button's click): the link opens, the
// checkbox toggles, a button presses. Returns false when no element had the focus.
bool ActivateSkinFocus(HWND dialog);

// What the element's default action does, as the mouse would: used by the keyboard and by
// screen readers. Returns false when the element is hidden, inactive or has none.
bool ActivateItem(HWND dialog, int item);

// Whether the element can take the focus now (visible and active; the list while enabled).
bool ItemFocusable(int item);

// Whether the element is shown now.
bool ItemVisible(int item);

// The element's rectangle in client coordinates; false when it has none.
bool ItemRect(int item, RECT* rect);

// Draws the focus mark (a dotted rectangle around the focused skinned element) on the DC
// when the dialog's UI state shows focus; nothing otherwise.
void PaintFocusMark(HWND dialog, HDC dc);

// Whether the dialog shows focus marks (the keyboard has been used).
bool FocusMarksShown(HWND dialog);
