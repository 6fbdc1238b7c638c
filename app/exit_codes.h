// The setup's exit codes: the Windows Installer codes that deployment tools (Intune,
// Configuration Manager, winget) understand without configuration.
#pragma once

constexpr int kExitSuccess = 0;                // installed (FINISH), removed, or a second dialog copy
constexpr int kExitUserCancelled = 1602;       // ERROR_INSTALL_USEREXIT: CANCEL before anything was
                                               // installed, or the removal was declined
constexpr int kExitInstallFailed = 1603;       // ERROR_INSTALL_FAILURE: a file not written whole, a
                                               // folder that cannot be made, a damaged setup
constexpr int kExitAlreadyRunning = 1618;      // ERROR_INSTALL_ALREADY_RUNNING: retry later
constexpr int kExitBadCommandLine = 1639;      // ERROR_INVALID_COMMAND_LINE
constexpr int kExitUnsupportedWindows = 1654;  // ERROR_INSTALL_REJECTED: update KB2533623 missing
