/*
 * Keeps the process-wide skin fonts and cursor in g_skin and runs a skinned window's canvas.
 * Attach builds a 32-bit back buffer, registers it as g_pixelTarget and loads the background.
 * Painting goes PaintBegin, then PaintAll and PaintText on canvas->paintDC, then PaintEnd.
 * DispatchMouse lends a window DC as paintDC while elements handle a message. ShowStatus draws
 * hover text into the status rectangle through the back buffer.
 */
#include "skin/skin_window.h"

#include "skin/blit.h"
#include "skin/element.h"

#include <new>

SkinResources g_skin;

HFONT CreateSkinFont(int height, int underline) {
    LOGFONTW font = {};
    font.lfHeight = height;
    font.lfUnderline = (BYTE)underline;
    lstrcpynW(font.lfFaceName, L"Name", LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

void UseNormalFont(const JCanvas* canvas, int height96) {
    const int dpi = canvas->dpi;
    // The underlined link font is sized for one DPI, so a DPI change rebuilds it at 13 scaled
    // pixels.
    if (g_skin.linkFont && g_skin.fontDpi != dpi) {
        DeleteObject(g_skin.linkFont);
        g_skin.linkFont = nullptr;
    }
    if (!g_skin.linkFont) g_skin.linkFont = CreateSkinFont(Scaled(canvas, 13), 1);
    g_skin.normalHeight = height96;
    g_skin.fontDpi = dpi;
    ReplaceNormalFont(CreateSkinFont(Scaled(canvas, height96), 0));
}

void ReplaceNormalFont(HFONT font) {
    HFONT old = g_skin.normalFont;
    g_skin.normalFont = font;
    if (!old) return;
    // A font still selected into the back buffer DC is not deleted. It is parked in retiredFont,
    // which deletes any earlier parked one, until the destructor runs with no fontHolder.
    if (g_skin.fontHolder && GetCurrentObject(g_skin.fontHolder, OBJ_FONT) == old) {
        if (g_skin.retiredFont) DeleteObject(g_skin.retiredFont);
        g_skin.retiredFont = old;
    } else {
        DeleteObject(old);
    }
}

JWindow::JWindow(JCanvas* canvas, HINSTANCE instance) : canvas(canvas), paintInfo(), clientRect(), backBitmap(nullptr) {
    canvas->elementCount = 0;
    canvas->instance = instance;
    canvas->background = nullptr;
    canvas->paintDC = nullptr;
    canvas->backDC = nullptr;
    canvas->dpi = 96;
}

JWindow::~JWindow() {
    if (canvas->background) {
        delete canvas->background;  // its destructor releases the cache reference
        canvas->background = nullptr;
    }
    if (canvas->backDC) {
        // The original bitmap and font go back into the DC before DeleteDC, so backBitmap is no
        // longer selected when it is deleted below.
        if (g_pixelTarget.dc == canvas->backDC) g_pixelTarget = {};
        SelectObject(canvas->backDC, backOldFont_);
        SelectObject(canvas->backDC, backOldBitmap_);
        DeleteDC(canvas->backDC);
        if (g_skin.fontHolder == canvas->backDC) g_skin.fontHolder = nullptr;
        canvas->backDC = nullptr;
    }
    if (backBitmap) DeleteObject(backBitmap);
    backBitmap = nullptr;
    if (g_skin.retiredFont && !g_skin.fontHolder) {
        DeleteObject(g_skin.retiredFont);
        g_skin.retiredFont = nullptr;
    }
    // The window owns every registered element and deletes them here.
    for (int i = 0; i < canvas->elementCount; ++i) {
        delete canvas->elements[i];
        canvas->elements[i] = nullptr;
    }
    canvas->elementCount = 0;
}

void JWindow::Attach(HWND hwnd, UINT backgroundId, WORD cursorId, const RECT* statusRect) {
    canvas->hwnd = hwnd;
    // Made once for the process, and again for another DPI.
    if (!g_skin.normalFont || !g_skin.linkFont || g_skin.fontDpi != canvas->dpi)
        UseNormalFont(canvas, g_skin.normalHeight ? g_skin.normalHeight : 13);
    if (!g_skin.linkCursor) g_skin.linkCursor = LoadCursorW(canvas->instance, MAKEINTRESOURCEW(cursorId));
    if (statusRect)
        canvas->statusRect = *statusRect;
    else
        SetRectEmpty(&canvas->statusRect);

    // The buffer reaches the window's outer lower-right corner seen from the client origin.
    RECT window;
    GetWindowRect(hwnd, &window);
    POINT corner = {window.right, window.bottom};
    ScreenToClient(hwnd, &corner);
    // clientRect therefore also covers any frame area right of and below the client area.
    clientRect = {0, 0, corner.x, corner.y};

    // A 32-bit top-down DIB section: the blitters write its pixels directly.
    HDC windowDC = GetDC(hwnd);
    void* pixels = nullptr;
    HBITMAP bitmap = CreateTopDownBitmap(windowDC, clientRect.right, clientRect.bottom, &pixels);
    HDC backDC = CreateCompatibleDC(windowDC);
    HGDIOBJ oldBitmap = SelectObject(backDC, bitmap);
    HGDIOBJ oldFont = g_skin.normalFont ? SelectObject(backDC, g_skin.normalFont) : nullptr;
    SetBkMode(backDC, TRANSPARENT);
    ReleaseDC(hwnd, windowDC);

    // A repeated Attach makes the new buffer first and only then releases the old DC and bitmap,
    // clearing g_pixelTarget if it still names them.
    if (canvas->backDC) {  // attached before: the new buffer replaces the old one
        if (g_pixelTarget.dc == canvas->backDC) g_pixelTarget = {};
        SelectObject(canvas->backDC, backOldFont_);
        SelectObject(canvas->backDC, backOldBitmap_);
        DeleteDC(canvas->backDC);
        DeleteObject(backBitmap);
    }
    canvas->backDC = backDC;
    backBitmap = bitmap;
    g_pixelTarget = {backDC, bitmap ? (DWORD*)pixels : nullptr, clientRect.right, clientRect.bottom};
    backOldBitmap_ = oldBitmap;
    // Without a skin font, the DC's own current font is recorded as the one to restore.
    backOldFont_ = oldFont ? oldFont : GetCurrentObject(backDC, OBJ_FONT);
    g_skin.fontHolder = backDC;

    if (canvas->background) delete canvas->background;
    // Outside a paint cycle, a window DC is borrowed as the reference for loading the background
    // and released straight after.
    HDC reference = canvas->paintDC ? canvas->paintDC : GetDC(hwnd);
    canvas->background = new (std::nothrow) JBitmap(backgroundId, canvas->instance, reference, canvas->dpi);
    if (!canvas->paintDC) ReleaseDC(hwnd, reference);
}

HDC JWindow::PaintBegin() {
    Sleep(50);
    BeginPaint(canvas->hwnd, &paintInfo);
    // While paintDC is set, every ElementDC and Repaint draws on it instead of taking a window DC
    // of its own.
    canvas->paintDC = GetDC(canvas->hwnd);
    paintOldFont_ = SelectObject(canvas->paintDC, g_skin.normalFont);
    SetBkMode(canvas->paintDC, TRANSPARENT);
    return canvas->paintDC;
}

void JWindow::PaintAll() {
    // Only the invalid rectangle is re-tiled, but every visible element then repaints in full over
    // it, in registration order.
    if (canvas->background) TileBitmap(canvas->background, canvas->paintDC, &paintInfo.rcPaint);
    for (int i = 0; i < canvas->elementCount; ++i) {
        JElement* element = canvas->elements[i];
        if (element && element->visible) element->Paint(canvas->paintDC);
    }
}

void JWindow::PaintText(const wchar_t* text, int x, int y) {
    if (canvas->paintDC) TextOutW(canvas->paintDC, x, y, text, lstrlenW(text));
}

void JWindow::PaintEnd() {
    if (canvas->paintDC) {
        SelectObject(canvas->paintDC, paintOldFont_);
        ReleaseDC(canvas->hwnd, canvas->paintDC);
    }
    canvas->paintDC = nullptr;
    EndPaint(canvas->hwnd, &paintInfo);
}

int JWindow::DispatchMouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The message number is taken in its low word, and the elements see the same number.
    message &= 0xFFFF;
    // Unsigned arithmetic lets only WM_MOUSEFIRST to WM_MOUSEFIRST + 14 pass, since any lower
    // number wraps to a huge difference.
    if (message - WM_MOUSEFIRST > 14) return 0;
    if (canvas->elementCount <= 0) return 0;
    HDC dc = GetDC(hwnd);
    HGDIOBJ oldFont = SelectObject(dc, g_skin.normalFont);
    SetBkMode(dc, TRANSPARENT);
    canvas->paintDC = dc;
    int consumed = 0;
    // The first element that returns non-zero ends the loop, so earlier-registered elements take
    // precedence.
    for (int i = 0; i < canvas->elementCount && !consumed; ++i) {
        JElement* element = canvas->elements[i];
        if (element && element->active && element->HandleMouse(hwnd, message, wParam, lParam)) consumed = 1;
    }
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd, dc);
    canvas->paintDC = nullptr;
    return consumed;
}

int StatusTextLength(const JElement* element) {
    int n = 0;
    while (n < 200 && element->hoverText[n] && element->hoverText[n] != '@') ++n;
    return n;
}

void ShowStatus(JElement* element, int state) {
    // A state that is already shown, or an element without hover text, changes nothing; state 0
    // only clears the rectangle.
    if (state == element->statusShown || !element->hoverText[0]) return;
    JCanvas* canvas = element->canvas;
    if (canvas->background) TileBitmap(canvas->background, canvas->backDC, &canvas->statusRect);
    SetTextColor(canvas->backDC, g_skin.statusTextColor);
    if (state == 1)
        TextOutW(canvas->backDC, canvas->statusRect.left, canvas->statusRect.top, element->hoverText,
                 StatusTextLength(element));
    const RECT& r = canvas->statusRect;
    ElementDC dc(canvas);
    BitBlt(dc.get(), r.left, r.top, r.right - r.left, r.bottom - r.top, canvas->backDC, r.left, r.top, SRCCOPY);
    element->statusShown = state;
    // A hide clears statusOf only when it still names this element, so a later element that took
    // the line keeps it.
    if (state == 1)
        canvas->statusOf = element;
    else if (canvas->statusOf == element)
        canvas->statusOf = nullptr;
    if (canvas->statusChanged) canvas->statusChanged(canvas);
}

ElementDC::ElementDC(JCanvas* canvas) : canvas_(canvas), dc_(canvas->paintDC), own_(false) {
    // Inside a paint or mouse cycle the existing paintDC is borrowed and left alone at
    // destruction.
    if (dc_) return;
    dc_ = GetDC(canvas->hwnd);
    own_ = true;
    oldFont_ = SelectObject(dc_, g_skin.normalFont);
    SetBkMode(dc_, TRANSPARENT);
}

ElementDC::~ElementDC() {
    if (!own_) return;
    SelectObject(dc_, oldFont_);
    ReleaseDC(canvas_->hwnd, dc_);
}
