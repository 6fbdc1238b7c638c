// What screen readers see of the skinned dialog (Microsoft Active Accessibility): one
// accessible object for the client area whose children are the skinned elements, with their
// roles, names, states, places and default actions, and the events that tell of changes.
#pragma once

#include <windows.h>

// WM_GETOBJECT: the client area's accessible object for OBJID_CLIENT. Returns the result to
// give the message, or 0 (the system's answer) for other objects or when oleacc is missing.
LRESULT AnswerGetObject(HWND dialog, WPARAM flags, LPARAM objectId);

// The dialog is going: the accessible object is cut off from its callers and answers
// CO_E_OBJNOTCONNECTED to every call from now on.
void DisconnectAccessible();

// The status strip's text changed: screen readers hear the new text.
void AnnounceStatusChange(HWND dialog);

// An element was shown or hidden (a SkinItem).
void AnnounceShown(HWND dialog, int item, bool shown);
