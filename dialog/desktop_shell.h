// Starts a web address the way the user's own desktop would: through the shell of the
// desktop, so that an elevated setup never hands its administrator rights to the browser.
#pragma once

#include <windows.h>

// Whether this process runs with an elevated (full administrator) token. False where the
// system cannot say (no UAC).
bool ProcessIsElevated();

// Has the desktop's shell (the process that owns the desktop window) open the address,
// with the rights of the user who is logged on. Needs COM initialised on this thread.
// Returns false when there is no desktop shell to ask or it refused.
bool OpenThroughDesktopShell(const wchar_t* address);
