// What the dialog does once it is up: element commands, the component change, the install
// action with its finished state, and the close.
#pragma once

#include <windows.h>

// WM_SKINCOMMAND: maps an element's command to its action. Returns 0.
INT_PTR OnSkinCommand(HWND dialog, int command);

// The component checkbox changed: INSTALL shows while any component is checked.
void OnComponentChange(HWND dialog);

// IDOK: in the finished state ends the dialog (returns 1); otherwise writes the builds that
// suit the selected folder and enters the finished state, or reports a failed write and
// stays in the install state. Returns 0 then.
INT_PTR InstallAction(HWND dialog);

// IDCANCEL: ends the dialog with 0. Returns 1.
INT_PTR CloseDialog(HWND dialog);
