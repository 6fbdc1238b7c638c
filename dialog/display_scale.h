// The display scale of the dialog: its DPI, a change of it, and the target list's place at it.
#pragma once

#include <windows.h>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

// The window's DPI: GetDpiForWindow (Windows 10 1607), else its monitor's (Windows 8.1), else
// the screen's; each looked up at run time.
int WindowDpi(HWND window);

// Tells the dialog manager to leave the dialog's own layout alone at a change of DPI
// (Windows 10 1703); the dialog lays itself out.
void KeepDialogLayout(HWND dialog);

// Fonts, size and place of the target list for the canvas's DPI: at 96 DPI the dialog's own
// font, else the template's font made for the DPI, its selection field as tall as its slot.
void PlaceTargetList(HWND dialog);

// The status strip's rectangle from the layout, at the canvas's DPI.
void SetStatusRect();

// Brings the client area to exactly the background's size at the canvas's DPI, centred on
// the monitor's work area, its top left corner on the screen.
void FitWindowToScale(HWND dialog);

// Answers WM_GETDPISCALEDSIZE: the window size for the DPI asked about.
void ScaledWindowSize(int dpi, SIZE* size);

// Handles WM_DPICHANGED: pictures, fonts, elements and the list made anew for the DPI, in
// the rectangle Windows suggests (its size the exact scaled size).
void ChangeDpi(HWND dialog, int dpi, const RECT* suggested);
