// The one way an install happens, whoever asks for it (the dialog's INSTALL, /S): the builds
// that suit a folder written into it, recorded, and the uninstaller and its entry in place.
#pragma once

enum InstallResult {
    kInstalled,          // every build in place, recorded, removable
    kInstallFailed,      // a build is not in place (what was written is recorded all the same)
    kFolderUnusable,     // the folder neither exists nor could be made
    kNotRemovable,       // every build in place, but the record, the uninstaller or its entry
                         // could not be written: nothing could take the plug-in away again
    kUnsafeUninstaller,  // nothing written: no uninstaller could be put in place safely (its
                         // folder is a link or others may change it, or this setup's own file
                         // is not the program that runs); the last error says which
};

// First makes sure an uninstaller can be put in place safely (else kUnsafeUninstaller, with
// nothing written). Writes the builds that suit g_deploy.targetFolder into it, leaving out the recorded
// exclusions; what happened per file is in g_deploy.outcome. With create, a missing folder
// is made with every missing level above it, each recorded as made; without, a missing
// folder is kFolderUnusable. Records what was written and writes the uninstaller and its
// entry. Returns the outcome as above.
InstallResult InstallIntoTarget(bool create = true);
