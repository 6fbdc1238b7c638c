/*
 * Draws a caption at a fixed point and reacts to the mouse over it. Paint measures the drawn text
 * and stores it as linkRect, so HandleMouse hit-tests against the extent from the last paint.
 */
#include "skin/anchor.h"

JAncor::JAncor(JCanvas* canvas, const wchar_t* hoverText, const RECT* position, const wchar_t* text, int command)
    : JElement(canvas, hoverText), visited(0) {
    // Zero-size until the first Paint: before then only the exact top-left point counts as inside.
    linkRect = {position->left, position->top, position->left, position->top};
    lstrcpynW(linkText, text, ARRAYSIZE(linkText));
    commandId = command;
}

void JAncor::Paint(HDC hdc) {
    HGDIOBJ kept = SelectObject(hdc, g_skin.linkFont);
    int n = lstrlenW(linkText);
    SetTextColor(hdc, visited ? kVisitedColour : kLinkColour);
    TextOutW(hdc, linkRect.left, linkRect.top, linkText, n);
    SetTextColor(hdc, 0);
    SIZE extent = {0, 0};
    GetTextExtentPoint32W(hdc, linkText, n, &extent);
    linkRect.right = linkRect.left + extent.cx;
    linkRect.bottom = linkRect.top + extent.cy;
    SelectObject(hdc, kept);
}

int JAncor::HandleMouse(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    int x = PointX(lParam), y = PointY(lParam);
    // Inclusive on all sides, so the pixel just past the right and bottom edges also counts as a
    // hit.
    bool inside = linkRect.left <= x && x <= linkRect.right && linkRect.top <= y && y <= linkRect.bottom;
    if (!inside) {
        if (message == WM_MOUSEMOVE) ShowStatus(this, 0);
        return 0;
    }
    if (message == WM_MOUSEMOVE) {
        ShowStatus(this, 1);
        SetCursor(g_skin.linkCursor);
        return 1;
    }
    if (message == WM_LBUTTONDOWN) {
        visited = 1;
        PostCommand(hwnd, commandId);
        return 1;
    }
    return 0;
}
