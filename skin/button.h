// Image button: a keyed face, a pressed look, a click that fires on release, and a picture
// mode that draws the face straight onto the window, growing from its middle column.
#pragma once

#include "skin/element.h"

class JButton : public JElement {
public:
    enum State { Idle = 0, Pressed = 1, Released = 3 };

    // rect: left and top place the button (right and bottom only matter without a normal
    // image). Ids of 0 mean no image. overlayOffsets: (dx, dy, width, height) of the overlay
    // text from the button's top-left, or null.
    JButton(JCanvas* canvas, const wchar_t* hoverText, const RECT* rect, UINT normalId, UINT pressedId, int commandId,
            const wchar_t* overlayText, const RECT* overlayOffsets);
    ~JButton() override;

    int HandleMouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC hdc) override;

    JBitmap* normalImage;
    JBitmap* pressedImage;
    int state;
    int imageX, imageY;
    RECT rect;
    wchar_t overlayText[60];
    RECT overlayRect;
    int pictureMode;
    int pressShift;

private:
    bool Inside(LPARAM lParam) const;
    void DrawFace(bool pressed);
    void DrawOverlay(HDC hdc);
};
