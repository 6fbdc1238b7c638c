#include "app/unattended.h"

#include "app/exit_codes.h"
#include "app/run_log.h"
#include "deploy/install.h"
#include "deploy/payload.h"
#include "discovery/discover_folders.h"
#include "discovery/path_text.h"

int RunUnattended(const CommandLine& line) {
    // The component at its default: checked, nothing left out.
    ClearExclusions();
    if (line.folder[0]) {
        CopyText(g_deploy.targetFolder, sizeof g_deploy.targetFolder, line.folder);
        return InstallIntoTarget() == kInstalled ? kExitSuccess : kExitInstallFailed;
    }
    // The list's items in the list's order, each installed into as it is found.
    DiscoverFolders();
    int found = 0;
    bool failed = false;
    for (const FolderEntry& entry : g_folders.candidates) {
        if (!entry.path[0]) break;
        if (!ComposeTargetItem(entry, g_deploy.targetFolder, sizeof g_deploy.targetFolder)) continue;
        g_runLog.Line("Folder found: ", g_deploy.targetFolder);
        ++found;
        if (InstallIntoTarget() != kInstalled) failed = true;
    }
    if (found == 0) {
        g_runLog.Line("No plug-in folder found; nothing installed. Give one with /D=.");
        return kExitNoFolder;
    }
    return failed ? kExitInstallFailed : kExitSuccess;
}
