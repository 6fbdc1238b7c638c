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

// A place of the layout (96-DPI pixels) at the dialog's DPI.
RECT At(int x, int y) {
    return MakeRect((short)Scaled(&g_dialog.canvas, x), (short)Scaled(&g_dialog.canvas, y), 0, 0);
}

}  // namespace

void CreateDialogElements() {
    Layout& layout = g_dialog.layout;
    JElement** slot = g_dialog.elements;
    const int w = layout.width, h = layout.height;
    const wchar_t* caption = L"" BUTTON_CAPTION;

    slot[kSlotCancel] = MakeButton(caption, At(w - 63, h - 21), kCancelFace, kCommandClose);
    slot[kSlotInstall] = MakeButton(caption, At(w - 125, h - 21), kInstallFace, kCommandInstall);
    slot[kSlotFinish] = MakeButton(caption, At(w - 65, h - 21), kFinishFace, kCommandClose);
    ShowElement(slot[kSlotFinish], 0);

    slot[kSlotBadge32] = MakeButton(L"Install 32-bit version", At(layout.badgeX + 80, layout.badgeY + 51), kBadge32, 0);
    ShowElement(slot[kSlotBadge32], 0);
    slot[kSlotBadge64] = MakeButton(L"Install 64-bit version", At(layout.badgeX + 110, layout.badgeY + 51), kBadge64, 0);
    ShowElement(slot[kSlotBadge64], 0);

    wchar_t visit[kHoverText];
    CopyText(visit, CountOf(visit), L"Visit ");
    AppendText(visit, CountOf(visit), L"" VENDOR_SITE_DOMAIN);
    RECT anchor = At(layout.anchorX, layout.anchorY);
    slot[kSlotAnchor] = new JAncor(&g_dialog.canvas, visit, &anchor, L"" VENDOR_SITE_HOST, kCommandHelpPage);

    // The photo is drawn straight onto the window in the finished state, growing from its
    // middle column; it never takes the mouse.
    JButton* picture = MakeButton(caption, At(6, 6), kPhoto, 1);
    picture->pictureMode = 1;
    picture->active = 0;
    picture->visible = 0;
    slot[kSlotPicture] = picture;

    layout.badgeX = 290;
    layout.badgeY = 100;
    RECT frame = ScaledRect(&g_dialog.canvas, {layout.badgeX, layout.badgeY, layout.badgeX + 20, layout.badgeY + 12});
    JSelector* component =
        new JSelector(&g_dialog.canvas, L"Select to install Vellucent filter", &frame, kCheckboxStrip,
                      kSelectorLabelOffsets, L"Vellucent plug-in", 0, -3, kCommandComponent, 0, L"Vellucent");
    component->value = 2;  // checked
    slot[kSlotFirstComponent] = component;
}
