// The one way an install happens, whoever asks for it (the dialog's INSTALL, /S): the builds
// that suit a folder written into it, recorded, and the uninstaller and its entry in place.
#pragma once

enum InstallResult {
    kInstalled,                // every build in place, recorded, removable
    kInstallFailed,            // a build is not in place (what was written is recorded all the same)
    kFolderUnusable,           // the folder neither exists nor could be made
    kNotRemovable,             // every build in place, but the record, the uninstaller or its entry
                               // could not be written: nothing could take the plug-in away again
    kUnsafeUninstallerFolder,  // nothing written: the uninstaller's folder cannot be made, is a
                               // link or others may change it
    kSetupNotProven,           // nothing written: this setup's own file is not proven to be the
                               // program that runs, so no uninstaller could be made of it
};

// First makes sure an uninstaller can be put in place safely (else kUnsafeUninstallerFolder
// or kSetupNotProven, with nothing written). Writes the builds that suit g_deploy.targetFolder into it,
// leaving out the recorded exclusions; what happened per file is in g_deploy.outcome. With create, a missing
// folder is made with every missing level above it, each recorded as made; without, a missing folder is
// kFolderUnusable. Records what was written and writes the uninstaller and its entry. Returns the outcome as
// above.
InstallResult InstallIntoTarget(bool create = true);
