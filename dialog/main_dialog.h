// The main dialog: its procedure, set-up and paint.
#pragma once

#include <windows.h>

// Dialog procedure of the template "MAIN". Returns 1 only after it ended the dialog.
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// WM_INITDIALOG: skin, elements, discovery, target list, badges, size and place. Returns 0.
INT_PTR SetUpDialog(HWND dialog);

// WM_PAINT: background, visible elements, then the prompt or the completion text. Returns 0.
INT_PTR PaintDialog(HWND dialog);

// The texts the dialog draws: the prompt of the install state, the completion lines of the
// finished state.
extern const wchar_t kPromptText[];
extern const wchar_t* const kCompletionLines[3];
