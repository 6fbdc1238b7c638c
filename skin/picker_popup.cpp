// The picker popup of a JSelector: a modal grid of the strip's tiles, four per row.
#include "skin/blit.h"
#include "skin/selector.h"

PickerState g_picker;

namespace {
// In-memory dialog template: a bordered popup without controls, menu, class or title.
struct alignas(4) PopupTemplate {
    DLGTEMPLATE header;
    WORD menu, windowClass, title;
};

// A place of the grid (96-DPI pixels) at the canvas's DPI.
int G(int value) { return g_picker.canvas ? Scaled(g_picker.canvas, value) : value; }

// Draws the background, then for each value from 0 to maximum a 26-pixel tile in a 44 by 36 grid
// cell, with its two-digit number (value + 1) to the left. BeginPaint here only validates; the
// drawing goes through a separate window DC.
void PaintGrid(HWND hwnd) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    HDC dc = GetDC(hwnd);
    HGDIOBJ oldFont = SelectObject(dc, g_skin.normalFont);
    SetBkMode(dc, TRANSPARENT);
    JCanvas* canvas = g_picker.canvas;
    JSelector* selector = g_picker.selector;
    if (canvas && canvas->background) TileBitmap(canvas->background, dc, &ps.rcPaint);
    for (int i = 0; selector && selector->strip && i <= selector->maximum; ++i) {
        int column = i % 4, row = i / 4;
        // For value 5 (column 1, row 1) at 96 DPI the cell is [62, 88) x [46, 72), filled from the
        // strip tile at (26, 26).
        RECT cell = {G(column * 44 + 18), G(row * 36 + 10), G(column * 44 + 44), G(row * 36 + 36)};
        if (selector->flags & SF_TRANSPOSED)
            BlitRectTransposed(selector->strip, dc, &cell, G(column * kPickerTile), G(row * kPickerTile));
        else
            BlitRect(selector->strip, dc, &cell, G(column * kPickerTile), G(row * kPickerTile));
        wchar_t number[16];
        wsprintfW(number, L"%0.2i", i + 1);
        TextOutW(dc, G(column * 44 + 4), G(row * 36 + 12), number, 2);
    }
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd, dc);
    EndPaint(hwnd, &ps);
}
}  // namespace

int PickerCellAt(int x, int y, int dpi) {
    // The click in 96-DPI pixels of the grid.
    x = MulDiv(x, 96, dpi);
    y = MulDiv(y, 96, dpi);
    // Inverts the grid: at 96 DPI a click at (70, 50) gives column 1 and row 1, so value 5; clicks
    // left of or above the first cell clamp to 0.
    int column = (x - 9) / 44, row = (y - 5) / 36;
    if (column < 0) column = 0;
    if (row < 0) row = 0;
    return column + 4 * row;
}

INT_PTR CALLBACK PickerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message & 0xFFFF) {
        case WM_INITDIALOG:
            // lParam is the point RunPicker packed, and the popup is placed with its lower-right
            // corner there.
            SetWindowPos(hwnd, nullptr, (int)(lParam & 0xFFFF) - g_picker.width,
                         (int)((lParam >> 16) & 0xFFFF) - g_picker.height, g_picker.width, g_picker.height, 0);
            g_picker.click = 0;
            return FALSE;
        case WM_PAINT:
            PaintGrid(hwnd);
            return FALSE;
        case WM_LBUTTONUP:
            // Any left release records the point and closes the popup; a right press closes it
            // with click still 0, which RunPicker reads as no choice.
            g_picker.click = lParam;
            SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
            return FALSE;
        case WM_RBUTTONDOWN:
            SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(hwnd, wParam);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

int JSelector::RunPicker(HWND owner) {
    // PickerProc and PaintGrid get no pointer to the selector, so they read it through g_picker,
    // which is set before the modal loop starts.
    g_picker.canvas = canvas;
    g_picker.selector = this;
    PopupTemplate popup = {};
    popup.header.style = WS_POPUP | WS_BORDER | DS_MODALFRAME;
    RECT client;
    GetClientRect(owner, &client);
    POINT origin = {0, 0};
    ClientToScreen(owner, &origin);
    int x = origin.x + frameRect.left - 1;
    int y = origin.y + frameRect.top - 1;
    g_picker.width = Scaled(canvas, kPickerWidth);
    g_picker.height = Scaled(canvas, PickerHeight(maximum));
    // With too little room above the frame, y moves so the popup's top lies at the frame's bottom.
    // Otherwise the popup's bottom lies one pixel above the frame's top, and its right edge is
    // always one pixel left of the frame.
    if (frameRect.top < g_picker.height) y = origin.y + frameRect.bottom + g_picker.height;
    LPARAM place = (LPARAM)(((DWORD)(y & 0xFFFF) << 16) | (DWORD)(x & 0xFFFF));
    DialogBoxIndirectParamW(canvas->instance, &popup.header, owner, PickerProc, place);
    LPARAM click = g_picker.click;
    if (!click) return 0;
    value = PickerCellAt(PointX(click), PointY(click), canvas->dpi);
    if (value > maximum) value = maximum;
    Wrap();
    RepaintNow();
    PostCommand(owner, commandId);
    return 1;
}
