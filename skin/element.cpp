/*
 * Registers elements with their canvas, posts their commands, and handles showing, hiding and the
 * one clearing repaint of a hidden element.
 */
#include "skin/element.h"

JElement::JElement(JCanvas* canvas, const wchar_t* text)
    : active(1), visible(1), cleared(0), statusShown(0), commandId(0), canvas(canvas) {
    // On a canvas already holding kCanvasElements elements this one stays unregistered, so
    // PaintAll, DispatchMouse and the JWindow destructor never reach it.
    if (canvas->elementCount < kCanvasElements) canvas->elements[canvas->elementCount++] = this;
    hoverText[0] = 0;
    if (text) lstrcpynW(hoverText, text, ARRAYSIZE(hoverText));
}

void JElement::PostCommand(HWND hwnd, int command) {
    if (command) PostMessageW(hwnd, WM_SKINCOMMAND, (WPARAM)command, 0);
}

void ShowElement(JElement* element, int show) {
    element->visible = show ? 1 : 0;
    element->active = show ? 1 : 0;
    if (show) element->cleared = 0;
    Repaint(element);
}

void Repaint(JElement* element) {
    if (element->cleared) return;
    {
        ElementDC dc(element->canvas);
        element->Paint(dc.get());
    }
    // The flag is set only after painting, so a hidden element's single Paint still clears its
    // area first.
    if (!element->visible) element->cleared = 1;
}

RECT MakeRect(short x, short y, short width, short height) {
    RECT r = {x, y, x + width, y + height};
    return r;
}
