#include "deploy/install.h"

#include "deploy/install_record.h"
#include "deploy/journal.h"
#include "deploy/payload.h"
#include "deploy/uninstall_entry.h"
#include "deploy/variant_rule.h"

Journal g_journal;

InstallResult InstallIntoTarget() {
    g_deploy.outcome.Clear();
    g_journal.Line("Installing into: ", g_deploy.targetFolder);
    // Held from here to the end of the install: every file goes in relative to it.
    if (!OpenTargetFolder(1)) {
        g_journal.Failure("Could not create or open the folder ", g_deploy.targetFolder, GetLastError());
        return kFolderUnusable;
    }
    VariantList builds = PayloadTypesFor(g_deploy.targetFolder);
    for (int i = 0; i < builds.count; ++i)
        DeployPayloadType(builds.types[i]);
    const DeployOutcome& outcome = g_deploy.outcome;
    // A folder made for this install stays when anything went into it; made and left
    // empty by a failure, it goes again.
    static WCHAR madeFinalPath[MAX_PATH * 2];
    madeFinalPath[0] = 0;
    if (g_deploy.folder.made && (!outcome.failed || outcome.fileCount > 0))
        lstrcpynW(madeFinalPath, g_deploy.folder.finalPath, MAX_PATH * 2);
    CloseTargetFolder(outcome.failed != 0);
    if (outcome.fileCount == 0 && outcome.failed) return kInstallFailed;
    // What was written, and how to take it away again: also what a failed install did
    // write, so that a removal can take it.
    bool removable = true;
    if (!RecordFolder(g_deploy.targetFolder, outcome, outcome.failed == 0, madeFinalPath)) {
        g_journal.Failure("Could not record the files written in ", g_deploy.targetFolder, GetLastError());
        removable = false;
    }
    if (!WriteUninstaller()) {
        g_journal.Failure("Could not write the uninstaller and its entry", "", GetLastError());
        removable = false;
    }
    if (outcome.failed) return kInstallFailed;
    return removable ? kInstalled : kNotRemovable;
}
