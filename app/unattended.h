// The unattended install (/S): no window, no message, nothing waits for a person.
#pragma once

#include "app/command_line.h"

// Installs the checked-by-default component into the /D= folder, or else into every folder
// the discovery finds (the list's items, never the browse entry), or, where it finds none,
// into the plug-in's own folder under Program Files; then into every folder an earlier
// install wrote into, so that an upgrade replaces every copy. Each folder gets the builds its
// rule gives. Logs to g_runLog. Returns the exit code: kExitSuccess or kExitInstallFailed.
int RunUnattended(const CommandLine& line);
