#include "app/unattended.h"

#include "app/exit_codes.h"
#include "app/install.h"
#include "app/run_log.h"
#include "app/target_list.h"
#include "deploy/payload.h"
#include "discovery/path_text.h"

namespace {

// The folders to install into: the one given, or the list's items in the list's order.
struct Targets {
    char items[kFolderSlots][kTargetText];
    int count;
};

void CollectTargets(const CommandLine& line, Targets* targets) {
    targets->count = 0;
    if (line.folder[0]) {
        CopyText(targets->items[targets->count++], kTargetText, line.folder);
        return;
    }
    DiscoverFolders();
    for (const FolderEntry& entry : g_folders.candidates) {
        if (!entry.path[0]) break;
        char* item = targets->items[targets->count];
        if (ComposeTargetItem(entry, item, kTargetText)) {
            g_runLog.Line("Folder found: ", item);
            ++targets->count;
        }
    }
}

}  // namespace

int RunUnattended(const CommandLine& line) {
    static Targets targets;
    CollectTargets(line, &targets);
    if (targets.count == 0) {
        g_runLog.Line("No plug-in folder found; nothing installed. Give one with /D=.");
        return kExitNoFolder;
    }
    // The component at its default: checked, nothing left out.
    ClearExclusions();
    bool failed = false;
    for (int i = 0; i < targets.count; ++i) {
        CopyText(g_deploy.targetFolder, sizeof g_deploy.targetFolder, targets.items[i]);
        if (InstallIntoTarget() != kInstalled) failed = true;
    }
    return failed ? kExitInstallFailed : kExitSuccess;
}
