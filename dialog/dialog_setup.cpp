#include "dialog/accessible.h"
#include "dialog/art.h"
#include "dialog/display_scale.h"
#include "dialog/dialog_state.h"
#include "dialog/elements.h"
#include "dialog/main_dialog.h"
#include "dialog/skin_focus.h"
#include "dialog/target_list.h"
#include "discovery/candidates.h"
#include "discovery/discover_folders.h"
#include "discovery/path_text.h"
#include "discovery/wow64.h"

const wchar_t kPromptText[] = L"Select folder where setup will install files:";
const wchar_t* const kCompletionLines[3] = {
    L"   Installation completed. Please",
    L"restart your image editor to",
    L"activate the plug-ins installed.",
};

namespace {

int S(int value) { return Scaled(&g_dialog.canvas, value); }

}  // namespace

INT_PTR SetUpDialog(HWND dialog) {
    g_dialog.finishedFlag = 0;
    g_dialog.wroteAny = 0;
    g_dialog.notRemovable = 0;
    g_dialog.focusItem = kItemNone;
    g_dialog.keyboardUsed = 0;
    // No caption shows it, but screen readers and task lists name the window by it.
    SetWindowTextW(dialog, L"" PRODUCT_NAME " setup");
    // Focus marks stay hidden until the keyboard is used.
    SendMessageW(dialog, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    g_dialog.canvas.statusChanged = [](JCanvas* canvas) { AnnounceStatusChange(canvas->hwnd); };
    JCanvas& canvas = g_dialog.canvas;
    g_pictures.load = LoadArt;
    canvas.dpi = WindowDpi(dialog);
    KeepDialogLayout(dialog);
    HDC setupDC = GetDC(dialog);
    canvas.paintDC = setupDC;

    // The back buffer takes the template's size, which is larger than the background.
    RECT status = {0, 0, 100, 20};
    g_dialog.skin->Attach(dialog, kBackgroundBitmap, kLinkCursor, &status);
    g_skin.statusTextColor = 0xFFFFFF;

    // The layout is in 96-DPI pixels: the background's size at 100 %.
    Layout& layout = g_dialog.layout;
    layout.width = canvas.background ? canvas.background->baseWidth : 0;
    layout.height = canvas.background ? canvas.background->baseHeight : 0;
    layout.listWidth = layout.width - 2 * layout.margin + 1;
    layout.listTop = layout.height - 60;
    layout.textX += layout.margin;
    layout.textY += layout.listTop;
    SetStatusRect();

    for (JElement*& element : g_dialog.elements)
        element = nullptr;
    g_dialog.baseLayout = layout;
    CreateDialogElements();

    BROWSEINFOW& picker = g_dialog.pickerRequest;
    picker = {};
    picker.hwndOwner = dialog;
    picker.pszDisplayName = g_dialog.scratchPath;
    picker.lpszTitle = L"Please Select Your Plug-Ins Folder";
    picker.ulFlags = BIF_RETURNONLYFSDIRS;

    DiscoverFolders();
    FillTargetList(dialog);
    // A folder given on the command line stands before the browse entry, selected.
    if (g_dialog.givenFolder[0]) SelectGivenFolder(dialog, g_dialog.givenFolder);
    UpdateBadges();

    ReleaseDC(dialog, setupDC);
    canvas.paintDC = nullptr;

    PlaceTargetList(dialog);
    FitWindowToScale(dialog);
    return 0;
}

INT_PTR PaintDialog(HWND dialog) {
    JWindow* skin = g_dialog.skin;
    skin->PaintBegin();
    skin->PaintAll();
    const Layout& layout = g_dialog.layout;
    if (!g_dialog.finishedFlag) {
        skin->PaintText(kPromptText, S(layout.textX), S(layout.textY));
    } else {
        for (int line = 0; line < 3; ++line)
            skin->PaintText(kCompletionLines[line], S(layout.completionX), S(100 + 16 * line));
    }
    PaintFocusMark(dialog, g_dialog.canvas.paintDC);
    skin->PaintEnd();
    return 0;
}
