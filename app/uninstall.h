// Removal (/U): asks first unless /S, takes away what the installs recorded and is still as
// they wrote it, says what happened, and returns the exit code.
#pragma once

#include "app/command_line.h"

// Without /S it asks first and then says what was removed and what was kept and why.
// Returns the exit code: kExitSuccess (also when a plug-in in use went aside for the
// restart), kExitInstallFailed (something recorded was kept, or the record cannot be read
// or trusted) or kExitUserCancelled.
int RunUninstall(const CommandLine& line);
