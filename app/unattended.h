// The unattended install (/S): no window, no message, nothing waits for a person.
#pragma once

#include "app/command_line.h"

// Installs the checked-by-default component into the /D= folder, or else into every folder
// the discovery finds (the list's items, never the browse entry), each with the builds its
// folder's rule gives. Logs to g_runLog. Returns the exit code: kExitSuccess,
// kExitNoFolder or kExitInstallFailed.
int RunUnattended(const CommandLine& line);
