// A text link: underlined caption, hand cursor and status text on hover, command on press.
#pragma once

#include "skin/element.h"

constexpr COLORREF kLinkColour = 0xFF0000;     // blue
constexpr COLORREF kVisitedColour = 0x800080;  // purple

class JAncor : public JElement {
public:
    // position: left and top place the text. linkText is required.
    JAncor(JCanvas* canvas, const wchar_t* hoverText, const RECT* position, const wchar_t* linkText, int commandId);

    // Moves over the text show the status and the cursor (consumed); a press inside marks
    // it visited and posts the command (consumed).
    int HandleMouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Draws the text in linkFont, leaves the DC's colour black and its font as it was, and
    // makes the drawn extent the hit area.
    void Paint(HDC hdc) override;

    int visited;
    RECT linkRect;
    wchar_t linkText[60];
};
