#include "dialog/display_scale.h"

#include "deploy/system_library.h"
#include "dialog/dialog_state.h"
#include "dialog/elements.h"
#include "skin/anchor.h"
#include "skin/element.h"

namespace {

int S(int value) {
    return Scaled(&g_dialog.canvas, value);
}

// The frame around the client area (none for the skinned popup), which no DPI changes.
SIZE FrameSize(HWND dialog) {
    RECT window, client;
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    return {(window.right - window.left) - client.right, (window.bottom - window.top) - client.bottom};
}

}  // namespace

int WindowDpi(HWND window) {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    auto forWindow = (UINT(WINAPI*)(HWND))(void*)GetProcAddress(user, "GetDpiForWindow");
    if (forWindow) {
        UINT dpi = forWindow(window);
        if (dpi) return (int)dpi;
    }
    auto forMonitor =
        SystemProc<HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*)>(L"shcore.dll", "GetDpiForMonitor");
    UINT x = 0, y = 0;
    if (forMonitor && SUCCEEDED(forMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), 0, &x, &y)) &&
        x)
        return (int)x;
    HDC dc = GetDC(window);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    if (dc) ReleaseDC(window, dc);
    return dpi > 0 ? dpi : 96;
}

void KeepDialogLayout(HWND dialog) {
    constexpr int kDisableAll = 1;  // DDC_DISABLE_ALL
    auto keep = (BOOL(WINAPI*)(HWND, int, int))(void*)GetProcAddress(GetModuleHandleW(L"user32.dll"),
                                                                     "SetDialogDpiChangeBehavior");
    if (keep) keep(dialog, kDisableAll, kDisableAll);
}

void PlaceTargetList(HWND dialog) {
    const Layout& layout = g_dialog.layout;
    HWND list = GetDlgItem(dialog, kTargetList);
    if (g_dialog.finishedFlag) {
        // Finished: out of sight at every scale.
        MoveWindow(list, S(layout.margin), S(1000), S(50), S(10), TRUE);
        return;
    }
    const int dpi = g_dialog.canvas.dpi;
    if (dpi != 96 || g_dialog.listFont) {
        // The template's 8 points, made for the DPI.
        LOGFONTW font = {};
        HFONT dialogFont = (HFONT)SendMessageW(dialog, WM_GETFONT, 0, 0);
        if (!dialogFont || !GetObjectW(dialogFont, sizeof font, &font))
            lstrcpynW(font.lfFaceName, L"MS Sans Serif", LF_FACESIZE);
        font.lfHeight = -MulDiv(8, dpi, 72);
        font.lfWidth = 0;
        HFONT made = CreateFontIndirectW(&font);
        if (made) {
            SendMessageW(list, WM_SETFONT, (WPARAM)made, FALSE);
            if (g_dialog.listFont) DeleteObject(g_dialog.listFont);
            g_dialog.listFont = made;
        }
    }
    MoveWindow(list, S(layout.margin), S(layout.listTop), S(layout.listWidth), S(10), TRUE);
    // The template's own field at 96 DPI, unless another scale set one before.
    if (dpi == 96 && !g_dialog.listFont) return;
    // The selection field as tall as the slot: the list's height at 96 DPI, scaled.
    // The edge around the field is the control's own, and a control may take a field height
    // asked for otherwise than it tells it (Wine's adds two pixels): the height asked for is
    // corrected by what the control's height then is.
    const int want = S(kListHeight);
    int field = (int)SendMessageW(list, CB_GETITEMHEIGHT, (WPARAM)-1, 0);
    for (int attempt = 0; attempt < 3 && field > 0; ++attempt) {
        RECT now;
        GetWindowRect(list, &now);
        if (now.bottom - now.top == want) break;
        field += want - (now.bottom - now.top);
        SendMessageW(list, CB_SETITEMHEIGHT, (WPARAM)-1, field);
        // Sized again, the control takes its height from the new field.
        SetWindowPos(list, nullptr, 0, 0, S(layout.listWidth), S(10),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void SetStatusRect() {
    const Layout& layout = g_dialog.layout;
    const int top = layout.height - 19;
    g_dialog.canvas.statusRect =
        ScaledRect(&g_dialog.canvas, {layout.textX, top, layout.listWidth + layout.margin - 130, top + 20});
}

void ScaledWindowSize(int dpi, SIZE* size) {
    const Layout& layout = g_dialog.layout;
    SIZE frame = FrameSize(g_dialog.canvas.hwnd);
    size->cx = MulDiv(layout.width, dpi, 96) + frame.cx;
    size->cy = MulDiv(layout.height, dpi, 96) + frame.cy;
}

void FitWindowToScale(HWND dialog) {
    // Centred as the template's window was; but at a high scale that window is larger than
    // the screen, and the dialog manager pushed it aside.
    SIZE size;
    ScaledWindowSize(g_dialog.canvas.dpi, &size);
    RECT area;
    GetWindowRect(dialog, &area);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor)) area = monitor.rcWork;
    int left = (area.left + area.right - size.cx) / 2;
    int top = (area.top + area.bottom - size.cy) / 2;
    if (left < area.left) left = area.left;
    if (top < area.top) top = area.top;
    MoveWindow(dialog, left, top, size.cx, size.cy, TRUE);
}

void ChangeDpi(HWND dialog, int dpi, const RECT* suggested) {
    JCanvas& canvas = g_dialog.canvas;
    if (dpi <= 0 || dpi == canvas.dpi || !g_dialog.skin) return;
    // What each element shows now, to show again at the new scale.
    struct Kept {
        bool exists;
        int visible, active, cleared, value, visited;
    } kept[kElementSlots] = {};
    for (int slot = 0; slot < kElementSlots; ++slot) {
        JElement* e = g_dialog.elements[slot];
        if (!e) continue;
        kept[slot] = {true,       e->visible,    e->active,
                      e->cleared, e->GetValue(), slot == kSlotAnchor ? static_cast<JAncor*>(e)->visited : 0};
    }
    for (int i = 0; i < canvas.elementCount; ++i) {
        delete canvas.elements[i];
        canvas.elements[i] = nullptr;
    }
    canvas.elementCount = 0;
    canvas.statusOf = nullptr;
    for (JElement*& e : g_dialog.elements)
        e = nullptr;

    canvas.dpi = dpi;
    UseNormalFont(&canvas, g_skin.normalHeight ? g_skin.normalHeight : 13);
    SIZE size;
    ScaledWindowSize(dpi, &size);
    RECT current;
    GetWindowRect(dialog, &current);
    const RECT& place = suggested ? *suggested : current;
    SetWindowPos(dialog, nullptr, place.left, place.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);

    HDC dc = GetDC(dialog);
    canvas.paintDC = dc;
    g_dialog.skin->Attach(dialog, kBackgroundBitmap, kLinkCursor, &canvas.statusRect);
    g_dialog.layout = g_dialog.baseLayout;
    SetStatusRect();
    CreateDialogElements();
    for (int slot = 0; slot < kElementSlots; ++slot) {
        JElement* e = g_dialog.elements[slot];
        if (!e || !kept[slot].exists) continue;
        e->visible = kept[slot].visible;
        e->active = kept[slot].active;
        e->cleared = kept[slot].cleared;
        if (slot >= kSlotFirstComponent) e->SetValue(kept[slot].value);
        if (slot == kSlotAnchor) static_cast<JAncor*>(e)->visited = kept[slot].visited;
    }
    ReleaseDC(dialog, dc);
    canvas.paintDC = nullptr;
    PlaceTargetList(dialog);
    InvalidateRect(dialog, nullptr, FALSE);
}
