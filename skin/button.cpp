/*
 * Implements the image button. The constructor loads the normal and pressed bitmaps and sizes the
 * hit rectangle from the normal one. HandleMouse runs a small Idle, Pressed and Released state
 * machine. Every face is composed on the canvas back buffer over tiled background, and then only
 * the button's rectangle is copied to the window. A click posts its command only when the left
 * button is released while the button is still Pressed. Overlay text is redrawn after each face.
 */
#include "skin/button.h"

#include "skin/blit.h"

#include <new>

JButton::JButton(JCanvas* canvas, const wchar_t* hoverText, const RECT* r, UINT normalId, UINT pressedId, int command,
                 const wchar_t* overlay, const RECT* offsets)
    : JElement(canvas, hoverText), normalImage(nullptr), pressedImage(nullptr), state(Idle), pictureMode(0) {
    overlayText[0] = 0;
    if (overlay) lstrcpynW(overlayText, overlay, ARRAYSIZE(overlayText));
    if (offsets)
        overlayRect = {r->left + offsets->left, r->top + offsets->top, r->left + offsets->left + offsets->right,
                       r->top + offsets->top + offsets->bottom};
    else
        SetRectEmpty(&overlayRect);
    rect = *r;
    // An id of 0 or a failed allocation leaves the image null; with no normal image, rect keeps
    // the caller's right and bottom.
    if (normalId) normalImage = new (std::nothrow) JBitmap(normalId, canvas->instance, canvas->paintDC, canvas->dpi);
    if (pressedId)
        pressedImage = new (std::nothrow) JBitmap(pressedId, canvas->instance, canvas->paintDC, canvas->dpi);
    imageX = rect.left;
    imageY = rect.top;
    if (normalImage) {
        rect.right = imageX + normalImage->width;
        rect.bottom = imageY + normalImage->height;
    }
    // With one image for both looks, the press is shown by drawing it one scaled pixel right and
    // down. The rect grows by that shift so the shifted copy stays inside the area DrawFace copies
    // out.
    pressShift = normalId == pressedId ? Scaled(canvas, 1) : 0;
    rect.right += pressShift;
    rect.bottom += pressShift;
    commandId = command;
}

JButton::~JButton() {
    delete pressedImage;
    delete normalImage;
}

bool JButton::Inside(LPARAM lParam) const {
    int x = PointX(lParam), y = PointY(lParam);
    // The comparisons are strict, so points on the button's first row or column count as outside.
    return imageX < x && x < imageX + (rect.right - rect.left) && imageY < y && y < imageY + (rect.bottom - rect.top);
}

int JButton::HandleMouse(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    bool inside = Inside(lParam);
    switch (message) {
        case WM_MOUSEMOVE:
            if (inside) {
                ShowStatus(this, 1);
            } else {
                // Leaving while pressed cancels the press, so a later release outside posts
                // nothing.
                if (state == Pressed) {
                    DrawFace(false);
                    state = Idle;
                }
                ShowStatus(this, 0);
            }
            return 0;
        case WM_LBUTTONDOWN:
            if (inside) {
                DrawFace(true);
                state = Pressed;
            }
            return 0;
        case WM_LBUTTONUP:
            if (state == Pressed) {
                DrawFace(false);
                PostCommand(hwnd, commandId);
                // Returning 1 tells DispatchMouse the release was consumed, so later elements do
                // not see it.
                state = Released;
                return 1;
            }
            state = Idle;
            return 0;
        default:
            return 0;
    }
}

void JButton::DrawOverlay(HDC hdc) {
    if (!overlayText[0]) return;
    JCanvas* c = canvas;
    if (c->background) TileBitmap(c->background, c->backDC, &overlayRect);
    TextOutW(c->backDC, overlayRect.left, overlayRect.top, overlayText, lstrlenW(overlayText));
    BitBlt(hdc, overlayRect.left, overlayRect.top, overlayRect.right - overlayRect.left,
           overlayRect.bottom - overlayRect.top, c->backDC, overlayRect.left, overlayRect.top, SRCCOPY);
}

void JButton::Paint(HDC hdc) {
    JCanvas* c = canvas;
    if (!visible) {
        if (c->background) TileBitmap(c->background, hdc, &rect);
    } else if (normalImage) {
        if (c->background) TileBitmap(c->background, c->backDC, &rect);
        if (pictureMode) {
            BlitKeyedDirect(normalImage, hdc, imageX, imageY);
        } else {
            BlitKeyed(normalImage, c->backDC, imageX, imageY, 0, 0);
            BitBlt(hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, c->backDC, rect.left,
                   rect.top, SRCCOPY);
        }
    }
    DrawOverlay(hdc);
}

void JButton::DrawFace(bool pressed) {
    if (!normalImage || !pressedImage) return;
    JCanvas* c = canvas;
    if (c->background) TileBitmap(c->background, c->backDC, &rect);
    if (pressed)
        BlitKeyed(pressedImage, c->backDC, imageX, imageY, pressShift, pressShift);
    else
        BlitKeyed(normalImage, c->backDC, imageX, imageY, 0, 0);
    ElementDC dc(c);
    BitBlt(dc.get(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, c->backDC, rect.left,
           rect.top, SRCCOPY);
    DrawOverlay(dc.get());
}
