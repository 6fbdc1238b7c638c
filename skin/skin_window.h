// The skin window: binds one window to the canvas its elements share, keeps the back
// buffer, runs the paint cycle, routes mouse messages to the elements and owns the
// status strip.
#pragma once

#include <windows.h>

#include "skin/bitmap_cache.h"

class JElement;

constexpr int kCanvasElements = 150;

// State shared by the skin window and its elements.
struct JCanvas {
    int elementCount;
    HINSTANCE instance;
    HWND hwnd;
    HDC paintDC;  // what elements draw on right now; null outside paint, dispatch and set-up
    HDC backDC;   // memory DC holding the back buffer
    JBitmap* background;
    JElement* elements[kCanvasElements];  // creation order = paint order = dispatch order
    RECT statusRect;
    int dpi = 96;                  // of the window: pictures, fonts and places are for it (96: 100 %)
    JElement* statusOf;            // whose hover text the status strip shows; null: none
    void (*statusChanged)(JCanvas*);  // told after every change of the status strip; may be null
};

// Drawing resources every element shares; made by the first Attach, kept for the process.
struct SkinResources {
    HFONT normalFont;
    HFONT linkFont;
    HCURSOR linkCursor;
    COLORREF statusTextColor;
    HFONT retiredFont;  // a replaced normalFont that the back buffer still holds
    HDC fontHolder;     // the back buffer's DC while a skin window is attached
    int normalHeight;   // normalFont's height at 96 DPI (0: the skin's 13 pixels)
    int fontDpi;        // the DPI normalFont and linkFont were made for (0: none made)
};
extern SkinResources g_skin;

// A layout value in 96-DPI pixels, at the canvas's DPI (rounded as MulDiv rounds).
inline int Scaled(const JCanvas* canvas, int value) { return MulDiv(value, canvas->dpi, 96); }
inline RECT ScaledRect(const JCanvas* canvas, const RECT& r) {
    return {Scaled(canvas, r.left), Scaled(canvas, r.top), Scaled(canvas, r.right), Scaled(canvas, r.bottom)};
}

// Makes the normal font of the height at 96 DPI anew for the canvas's DPI (the link font
// too, when the DPI changed), replacing the old one as ReplaceNormalFont does.
void UseNormalFont(const JCanvas* canvas, int height96);

// Makes the skin's font: LOGFONTA all zero but height, underline and face "Name".
HFONT CreateSkinFont(int height, int underline);

// Makes font the new normalFont. The old one is only retired: the back buffer keeps it
// selected until the skin window is destroyed, which deletes it then.
void ReplaceNormalFont(HFONT font);

class JWindow {
public:
    JWindow(JCanvas* canvas, HINSTANCE instance);
    // Releases the background, the back buffer and retired fonts, then deletes every element.
    ~JWindow();

    // Binds hwnd: fonts and cursor once per process, the status strip (null: empty), a
    // back buffer as large as the window now is, and the background bitmap.
    void Attach(HWND hwnd, UINT backgroundId, WORD cursorId, const RECT* statusRect);

    // Sleeps 50 ms, begins painting and makes a window DC the canvas's paintDC.
    HDC PaintBegin();
    // Background over the paint rectangle, then every visible element in creation order.
    void PaintAll();
    // TextOutW on paintDC; nothing outside a paint cycle.
    void PaintText(const wchar_t* text, int x, int y);
    void PaintEnd();

    // Offers a mouse message (0x200..0x20E) to the active elements in creation order.
    // Returns 1 when one consumed it.
    int DispatchMouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    JCanvas* canvas;
    PAINTSTRUCT paintInfo;
    RECT clientRect;
    HBITMAP backBitmap;

private:
    HGDIOBJ backOldBitmap_ = nullptr;
    HGDIOBJ backOldFont_ = nullptr;
    HGDIOBJ paintOldFont_ = nullptr;
};

// How much of the element's hover text the status strip shows: the characters before its
// first "@", at most 200.
int StatusTextLength(const JElement* element);

// Shows (state 1) or clears (0) the element's hover text in the status strip: the text
// before its first "@", at most 200 characters. Nothing happens when the state is the one
// last shown or the element has no hover text.
void ShowStatus(JElement* element, int state);

// A DC to draw an element on: the canvas's paintDC, or, when that is empty, a window DC of
// its own with normalFont and a transparent background, released again at scope end.
class ElementDC {
public:
    explicit ElementDC(JCanvas* canvas);
    ~ElementDC();
    HDC get() const { return dc_; }
    ElementDC(const ElementDC&) = delete;
    ElementDC& operator=(const ElementDC&) = delete;

private:
    JCanvas* canvas_;
    HDC dc_;
    bool own_;
    HGDIOBJ oldFont_ = nullptr;
};
