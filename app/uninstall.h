// Removal (/U): takes away exactly what the installs recorded and is still as they wrote it.
#pragma once

#include "app/command_line.h"

// Removes the recorded plug-in files whose size and SHA-256 still match (a file in use goes
// aside and at the next restart), the folders the installs made once they are empty, and,
// when nothing recorded is left, the record, the Apps & features entry and the uninstaller.
// Without /S it asks first and then says what was removed and what was kept and why.
// Returns the exit code: kExitSuccess, kExitRestartNeeded, kExitInstallFailed (something
// recorded was kept) or kExitUserCancelled.
int RunUninstall(const CommandLine& line);

// Deletes the old plug-ins that earlier runs renamed aside and that are free by now.
void CleanUpAsides();
