// One install or removal at a time on the machine: a lock file in the product's own folder
// under Program Files, held open by one process alone and deleted when its handle closes
// (also when the process ends any other way). The folder is checked as the uninstaller's
// is: a plain folder only administrators may change, so that no program without
// administrator rights can make, take or hold the lock, in any session.
#pragma once

enum GuardResult {
    kGuardTaken,        // this run holds it
    kGuardBusy,         // another copy of the setup holds it: retry later
    kGuardUnavailable,  // it cannot be made (the folder cannot be made or is not safe, no
                        // administrator rights): the run does not go on unguarded
};

// Takes the guard for the rest of the run. On kGuardUnavailable the last error says why.
GuardResult TakeInstallGuard();

// Lets the guard go (at exit); its file goes with it.
void ReleaseInstallGuard();
