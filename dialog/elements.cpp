#include "dialog/elements.h"

#include "dialog/dialog_state.h"
#include "discovery/path_text.h"
#include "skin/anchor.h"
#include "skin/button.h"
#include "skin/selector.h"

namespace {

enum Art : UINT {
    kCheckboxStrip = 128,
    kCancelFace = 203,
    kPhoto = 213,
    kInstallFace = 219,
    kFinishFace = 220,
    kBadge32 = 224,
    kBadge64 = 225,
};

// The label stands 20 pixels right of the frame, level with its top (offsets + 0x8000).
constexpr DWORD kSelectorLabelOffsets = 0x80148000;

// An image button placed at (x, y) that takes its size from its face.
JButton* MakeButton(const wchar_t* hover, RECT place, UINT face, int command) {
    return new JButton(&g_dialog.canvas, hover, &place, face, face, command, nullptr, nullptr);
}

}  // namespace

void CreateDialogElements() {
    Layout& layout = g_dialog.layout;
    JElement** slot = g_dialog.elements;
    const int w = layout.width, h = layout.height;
    const wchar_t* caption = L"" BUTTON_CAPTION;

    slot[kSlotCancel] = MakeButton(caption, MakeRect(w - 63, h - 21, 0, 0), kCancelFace, kCommandClose);
    slot[kSlotInstall] = MakeButton(caption, MakeRect(w - 125, h - 21, 0, 0), kInstallFace, kCommandInstall);
    slot[kSlotFinish] = MakeButton(caption, MakeRect(w - 65, h - 21, 0, 0), kFinishFace, kCommandClose);
    ShowElement(slot[kSlotFinish], 0);

    RECT badge = MakeRect(layout.badgeX + 80, layout.badgeY + 51, 0, 0);
    slot[kSlotBadge32] = MakeButton(L"Install 32-bit version", badge, kBadge32, 0);
    ShowElement(slot[kSlotBadge32], 0);
    OffsetRect(&badge, 30, 0);
    slot[kSlotBadge64] = MakeButton(L"Install 64-bit version", badge, kBadge64, 0);
    ShowElement(slot[kSlotBadge64], 0);

    wchar_t visit[kHoverText];
    CopyText(visit, CountOf(visit), L"Visit ");
    AppendText(visit, CountOf(visit), L"" VENDOR_SITE_DOMAIN);
    RECT anchor = MakeRect(layout.anchorX, layout.anchorY, 0, 0);
    slot[kSlotAnchor] = new JAncor(&g_dialog.canvas, visit, &anchor, L"" VENDOR_SITE_HOST, kCommandHelpPage);

    // The photo is drawn straight onto the window in the finished state, growing from its
    // middle column; it never takes the mouse.
    JButton* picture = MakeButton(caption, MakeRect(6, 6, 0, 0), kPhoto, 1);
    picture->pictureMode = 1;
    picture->active = 0;
    picture->visible = 0;
    slot[kSlotPicture] = picture;

    layout.badgeX = 290;
    layout.badgeY = 100;
    RECT frame = {layout.badgeX, layout.badgeY, layout.badgeX + 20, layout.badgeY + 12};
    JSelector* component =
        new JSelector(&g_dialog.canvas, L"Select to install Vellucent filter", &frame, kCheckboxStrip,
                      kSelectorLabelOffsets, L"Vellucent plug-in", 0, -3, kCommandComponent, 0, L"Vellucent");
    component->value = 2;  // checked
    slot[kSlotFirstComponent] = component;
}
