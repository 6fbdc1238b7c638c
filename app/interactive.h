// The dialog mode: the setup as a person sees it, one skinned modal dialog.
#pragma once

#include <windows.h>

#include "app/command_line.h"

// Runs the main dialog until it ends, with the /D= folder (if any) selected at start.
// Shows the "E" box when the dialog cannot run. Returns the exit code: kExitSuccess after
// FINISH, kExitUserCancelled when it was closed before anything was installed,
// kExitInstallFailed when an install left a plug-in file written but was not finished, or
// finished without being removable.
int RunDialog(HINSTANCE instance, const CommandLine& line);
