/*
 * Implements JSelector. The constructor loads the strip and derives the frame size from it. Paint
 * picks the strip frame or picker tile for value and composes it on the back buffer. HandleMouse
 * steps the value, presses it or opens the picker. Plain selectors step on each press and post at
 * once; two-step ones step to an odd, pressed frame on the press and again on the release, posting
 * only then.
 */
#include "skin/selector.h"

#include "skin/blit.h"

#include <new>

JSelector::JSelector(JCanvas* canvas, const wchar_t* hoverText, const RECT* rect, UINT stripId, DWORD labelOffsets,
                     const wchar_t* label, int min, int max, int command, int selectorFlags, const wchar_t* name)
    : JElement(canvas, hoverText), value(0), frameRect(), elementRect(), flags(selectorFlags), strip(nullptr),
      minimum(0), maximum(0), twoStep(0), labelDx(0), labelDy(0) {
    componentName[0] = 0;
    labelText[0] = 0;
    if (name) lstrcpynW(componentName, name, ARRAYSIZE(componentName));
    // An inert selector gets no strip, frame or range, and its value stays 0 until SetValue.
    if (flags & SF_INERT) return;
    frameRect = *rect;
    strip = new (std::nothrow) JBitmap(stripId, canvas->instance, canvas->paintDC, canvas->dpi);
    // Here rect's right and bottom are a width and height, so elementRect covers the whole
    // element, while frameRect is resized just below.
    elementRect = {rect->left, rect->top, rect->left + rect->right, rect->top + rect->bottom};
    int h = strip ? strip->height : 0;
    if (flags & SF_PICKER) {
        frameRect.right = frameRect.left + Scaled(canvas, kPickerTile);
        frameRect.bottom = frameRect.top + Scaled(canvas, kPickerTile);
    } else {
        frameRect.right = frameRect.left + h;
        frameRect.bottom = frameRect.top + h;
    }
    if (flags & SF_WIDE) frameRect.right = frameRect.left + 2 * h;
    commandId = command;
    minimum = min;
    if (max > 0) {
        twoStep = 0;
        maximum = max;
    } else {
        twoStep = 1;
        maximum = -max;
    }
    value = minimum;
    // Each word carries its offset biased by 0x8000: a high word of 0x8005 gives labelDx 5, before
    // DPI scaling.
    labelDx = Scaled(canvas, (int)((labelOffsets >> 16) & 0xFFFF) - 0x8000);
    labelDy = Scaled(canvas, (int)(labelOffsets & 0xFFFF) - 0x8000);
    lstrcpynW(labelText, label, ARRAYSIZE(labelText));
}

JSelector::~JSelector() { delete strip; }

// Values are exposed relative to minimum: with minimum 1, a stored 3 reads as 2.
int JSelector::GetValue() { return (flags & SF_INERT) ? value : value - minimum; }

void JSelector::SetValue(int v) {
    if (flags & SF_INERT) {
        value = v;
        return;
    }
    value = v + minimum;
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
}

// Stepping 0 down gives -1 and so maximum, while stepping up past maximum gives minimum.
void JSelector::Wrap() {
    if (value > maximum) value = minimum;
    if (value < 0) value = maximum;
}

void JSelector::RepaintNow() {
    ElementDC dc(canvas);
    Paint(dc.get());
}

bool JSelector::Inside(LPARAM lParam) const {
    int x = PointX(lParam), y = PointY(lParam);
    return frameRect.left <= x && x <= frameRect.right && frameRect.top <= y && y <= frameRect.bottom;
}

void JSelector::Paint(HDC hdc) {
    JCanvas* c = canvas;
    const RECT& f = frameRect;
    if (flags & SF_INERT) return;
    if (!visible) {
        if (c->background) TileBitmap(c->background, hdc, &elementRect);
        return;
    }
    if (!strip) {
        wchar_t number[16];
        wsprintfW(number, L"%0.2i", value);
        if (c->background) TileBitmap(c->background, hdc, &f);
        TextOutW(hdc, f.left + labelDx, f.top - labelDy, number, lstrlenW(number));
        return;
    }
    if (flags & SF_PICKER) {
        // Tiles lie four per row in 26-pixel cells, so value 5 reads the tile at (26, 26) before
        // scaling.
        int srcX = Scaled(c, (value % 4) * kPickerTile), srcY = Scaled(c, (value / 4) * kPickerTile);
        if (flags & SF_TRANSPOSED)
            BlitRectTransposed(strip, c->backDC, &f, srcX, srcY);
        else
            BlitRect(strip, c->backDC, &f, srcX, srcY);
        BitBlt(hdc, f.left, f.top, f.right - f.left, f.bottom - f.top, c->backDC, f.left, f.top, SRCCOPY);
        return;
    }
    int h = strip->height;
    int frameWidth = (flags & SF_WIDE) ? 2 * h : h;
    // With height 20 and no SF_WIDE, value 3 draws columns 60 to 79; a frame reaching past the
    // strip's end draws nothing.
    int first = value * frameWidth, end = (value + 1) * frameWidth;
    if (end > strip->width) return;
    if (flags & SF_TRANSPOSED) {
        BlitStripTransposed(strip, c->backDC, first, f.left, end, f.top);
    } else if (flags & SF_KEYED) {
        // Keyed frames skip white, so the background has to be laid under them first.
        if (c->background) TileBitmap(c->background, c->backDC, &f);
        BlitStripKeyed(strip, c->backDC, first, f.left, end, f.top);
    } else {
        BlitStrip(strip, c->backDC, first, f.left, end, f.top);
    }
    BitBlt(hdc, f.left, f.top, f.right - f.left, f.bottom - f.top, c->backDC, f.left, f.top, SRCCOPY);
    // The label is drawn transparently: without its background under it first, every
    // repaint would darken the anti-aliased edges of the letters.
    int labelX = f.left + labelDx, labelY = f.top - labelDy, labelLength = lstrlenW(labelText);
    SIZE extent = {};
    if (c->background && labelLength && GetTextExtentPoint32W(hdc, labelText, labelLength, &extent)) {
        RECT under = {labelX, labelY, labelX + extent.cx + 2, labelY + extent.cy};
        TileBitmap(c->background, hdc, &under);
    }
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    TextOutW(hdc, labelX, labelY, labelText, labelLength);
    SetBkMode(hdc, oldMode);
}

int JSelector::HandleMouse(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    if (flags & SF_INERT) return 0;
    if (!Inside(lParam)) {
        if (message == WM_MOUSEMOVE) ShowStatus(this, 0);
        // A two-step selector left in its odd, pressed frame steps back without posting, because
        // the release will not arrive inside it.
        if (twoStep && (value & 1)) {
            --value;
            RepaintNow();
        }
        return 0;
    }
    bool picker = (flags & SF_PICKER) != 0;
    switch (message) {
        case WM_MOUSEMOVE:
            ShowStatus(this, 1);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            if (picker) {
                if (message == WM_RBUTTONDOWN) {
                    // A right press on a picker posts the next command id and opens nothing.
                    PostCommand(hwnd, commandId ? commandId + 1 : 0);
                    return 0;
                }
                return RunPicker(hwnd);
            }
            value += message == WM_LBUTTONDOWN ? 1 : -1;
            Wrap();
            RepaintNow();
            if (!twoStep) PostCommand(hwnd, commandId);
            return 1;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            // Example with minimum 0 and maximum 3: a left press takes 0 to 1 and its release to
            // 2, while a release from 3 gives 4 and wraps to 0. A right press from 0 gives -1,
            // wrapped to 3, and its release gives 2.
            if (picker || !twoStep || !(value & 1)) return 0;
            value += message == WM_LBUTTONUP ? 1 : -1;
            Wrap();
            RepaintNow();
            PostCommand(hwnd, commandId);
            return 1;
        default:
            return 0;
    }
}
