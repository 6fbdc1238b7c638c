// Multi-state image element: its value picks the frame shown from a strip bitmap. Plain
// (a press steps the value), two-step (a checkbox with pressed frames), picker (a popup
// grid of tiles) or inert (a value holder).
#pragma once

#include "skin/element.h"

constexpr int SF_TRANSPOSED = 0x1;
constexpr int SF_PICKER = 0x2;
constexpr int SF_WIDE = 0x4;
constexpr int SF_KEYED = 0x8;
constexpr int SF_INERT = 0x10;

constexpr int kPickerTile = 26;
constexpr int kPickerWidth = 198;

class JSelector : public JElement {
public:
    // rect: left/top of the frame, right/bottom the width and height of the whole element.
    // labelOffsets: high word labelDx + 0x8000, low word labelDy + 0x8000. A maximum of 0 or
    // below makes the selector two-step with |maximum|.
    JSelector(JCanvas* canvas, const wchar_t* hoverText, const RECT* rect, UINT stripId, DWORD labelOffsets,
              const wchar_t* labelText, int minimum, int maximum, int commandId, int flags, const wchar_t* componentName);
    ~JSelector() override;

    int HandleMouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC hdc) override;
    int GetValue() override;
    void SetValue(int v) override;

    int value;
    RECT frameRect;
    RECT elementRect;
    int flags;
    JBitmap* strip;
    int minimum;
    int maximum;
    wchar_t componentName[40];
    int twoStep;
    int labelDx;
    int labelDy;
    wchar_t labelText[40];

private:
    bool Inside(LPARAM lParam) const;
    void Wrap();
    void RepaintNow();
    int RunPicker(HWND owner);
};

// Process-wide state of the one picker popup that can be open.
struct PickerState {
    JSelector* selector;
    JCanvas* canvas;
    int width;
    int height;
    LPARAM click;  // client point of the left release in the popup; 0: no choice
};
extern PickerState g_picker;

// Dialog procedure of the picker popup.
INT_PTR CALLBACK PickerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Popup height for a selector whose highest value is maximum.
inline int PickerHeight(int maximum) { return (maximum / 4) * 36 + 50; }

// Value chosen by a click at popup client point (x, y) of a popup drawn for the DPI, before
// the maximum bound.
int PickerCellAt(int x, int y, int dpi = 96);
