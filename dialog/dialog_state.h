// Process-wide state of the installer dialog: the skin, the element table, the target
// list's bookkeeping, the folder picker request and the layout values of the set-up.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include "skin/element.h"

constexpr int kElementSlots = 20;
enum ElementSlot {
    kSlotCancel = 0,
    kSlotInstall = 1,
    kSlotFinish = 2,
    kSlotAnchor = 3,
    kSlotPicture = 4,
    kSlotBadge32 = 5,
    kSlotBadge64 = 6,
    kSlotFirstComponent = 7,
    kSlotLastComponent = 18,
};

// Dialog template, its controls and the art.
constexpr int kTargetList = 1033;
constexpr int kHiddenButton = 1034;
constexpr UINT kBackgroundBitmap = 222;
constexpr WORD kLinkCursor = 120;

// Element commands posted with WM_SKINCOMMAND.
constexpr int kCommandClose = 2;
constexpr int kCommandInstall = 219;
constexpr int kCommandHelpPage = 1029;
constexpr int kCommandComponent = 2000;

// Sent to the dialog by its accessible object: the default action of a SkinItem (wParam).
// The result is 1 when it was done.
constexpr UINT WM_SKINACTIVATE = WM_USER + 257;

// Posted to the dialog when it is activated again: the keyboard goes back to the skinned
// element that had the focus (the dialog manager gives it to the dialog itself otherwise).
constexpr UINT WM_SKINREFOCUS = WM_USER + 258;

constexpr int kListText = 400;
constexpr int kListHeight = 21;  // the target list's selection field with its edge, at 96 DPI

// Positions the set-up derives from the background; some change in place, once.
struct Layout {
    int anchorX, anchorY;
    int badgeX, badgeY;  // the badges' origin, then the component selector's place
    int margin;
    int textX, textY;  // the prompt's place, once the margin and the list top are added
    int completionX;
    int width, height;  // of the background
    int listTop, listWidth;  // the target list's slot, below the margin
    void Reset();
};

struct DialogState {
    HINSTANCE instance;
    JWindow* skin;
    JCanvas canvas;
    JElement* elements[kElementSlots];
    wchar_t scratchPath[kListText];
    wchar_t givenFolder[kListText];  // the folder of the command line's /D=, selected at start
    int browsePosition;  // number of candidate items: where the browse entry was placed
    int browsedFlag;     // 1 while a browsed folder stands right before the browse entry
    int finishedFlag;    // 1 once the install action has run
    int wroteAny;        // 1 once an install put any plug-in file in place
    int notRemovable;    // 1 when the finished install could not be recorded or made removable
    int focusItem;       // the skinned element with the keyboard focus (a SkinItem), 0: none
    int keyboardUsed;    // 1 once Tab has moved the focus: the focus mark may show
    int clickingHidden;  // 1 while the dialog itself clicks the hidden button
    BROWSEINFOW pickerRequest;
    Layout layout;      // in 96-DPI pixels, scaled to the canvas's DPI where used
    Layout baseLayout;  // as it was before the elements were made (they move the badge origin)
    HFONT listFont;     // the target list's font made for a DPI other than 96; null: the dialog's
};
extern DialogState g_dialog;

// Sum of the values of the component selectors (slots 7 to 18).
int ComponentSum();
