// Base of the skinned controls: registration with the canvas, hover text, the flags that
// decide painting and mouse input, and the command the element posts to its dialog.
#pragma once

#include <windows.h>

#include "skin/skin_window.h"

// Posted to the dialog with wParam = the element's command id, lParam = 0.
constexpr UINT WM_SKINCOMMAND = WM_USER + 256;

constexpr int kHoverText = 212;

class JElement {
public:
    // Registers with the canvas (unless its 150 places are taken) and copies the hover text.
    JElement(JCanvas* canvas, const wchar_t* hoverText);

    virtual int HandleMouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void Paint(HDC hdc) = 0;
    virtual int Reserved1() { return 0; }
    virtual int GetValue() { return 0; }
    virtual int Reserved2() { return 0; }
    virtual int Reserved3() { return 0; }
    virtual void SetValue(int) {}
    virtual ~JElement() = default;

    wchar_t hoverText[kHoverText];
    int active;
    int visible;
    int cleared;
    int statusShown;
    int commandId;
    JCanvas* canvas;

protected:
    // Posts WM_SKINCOMMAND with command to hwnd when command is non-zero.
    static void PostCommand(HWND hwnd, int command);
};

// Shows (visible and active) or hides the element, then Repaint.
void ShowElement(JElement* element, int show);

// Paints the element once now (on paintDC or a window DC of its own). A hidden element
// clears its area once; further repaints draw nothing until it is shown again.
void Repaint(JElement* element);

RECT MakeRect(short x, short y, short width, short height);

// The unsigned 16-bit halves of a mouse message's lParam.
inline int PointX(LPARAM lParam) { return (int)(lParam & 0xFFFF); }
inline int PointY(LPARAM lParam) { return (int)((lParam >> 16) & 0xFFFF); }
