// The one way an install happens, whoever asks for it (the dialog's INSTALL, /S): the builds
// that suit a folder written into it, recorded, and the uninstaller and its entry in place.
#pragma once

enum InstallResult { kInstalled, kInstallFailed, kFolderUnusable };

// Writes the builds that suit g_deploy.targetFolder into it (made when missing), leaving out
// the recorded exclusions; what happened per file is in g_deploy.outcome. Returns
// kFolderUnusable when the folder neither exists nor could be made.
InstallResult InstallIntoTarget();
