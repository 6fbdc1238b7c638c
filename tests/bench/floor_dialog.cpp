// The floor of the start-up benchmark: a program that shows an empty popup dialog of the
// installer's size at the display's scale and, like the installer's skin, waits 50 ms before
// each paint.
#include <windows.h>

namespace {
INT_PTR CALLBACK FloorProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            RECT window, client;
            GetWindowRect(dialog, &window);
            GetClientRect(dialog, &client);
            HDC screen = GetDC(nullptr);
            int dpi = GetDeviceCaps(screen, LOGPIXELSX);
            ReleaseDC(nullptr, screen);
            int w = MulDiv(500, dpi, 96) + (window.right - window.left) - client.right;
            int h = MulDiv(292, dpi, 96) + (window.bottom - window.top) - client.bottom;
            MoveWindow(dialog, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h,
                       TRUE);
            return TRUE;
        }
        case WM_PAINT: {
            Sleep(50);
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(dialog, &paint);
            FillRect(dc, &paint.rcPaint, (HBRUSH)GetStockObject(GRAY_BRUSH));
            EndPaint(dialog, &paint);
            return TRUE;
        }
        case WM_COMMAND:
        case WM_CLOSE:
            EndDialog(dialog, 0);
            return TRUE;
    }
    return FALSE;
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // An in-memory template: a popup dialog with no controls.
    struct {
        DLGTEMPLATE header;
        WORD menu, cls, title;
    } dialog = {};
    dialog.header.style = WS_POPUP | WS_VISIBLE | DS_CENTER;
    dialog.header.cx = 333;
    dialog.header.cy = 195;
    return (int)DialogBoxIndirectParamA(instance, &dialog.header, nullptr, FloorProc, 0);
}
