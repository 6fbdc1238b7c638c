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
    bool made = g_deploy.folder.made != 0;
    // A folder made for this install and left empty by a failure goes again.
    CloseTargetFolder(g_deploy.outcome.failed != 0);
    if (g_deploy.outcome.failed) return kInstallFailed;
    // What was written, and how to take it away again.
    if (!RecordFolder(g_deploy.targetFolder, g_deploy.outcome, made))
        g_journal.Failure("Could not record the files written in ", g_deploy.targetFolder, GetLastError());
    if (!WriteUninstaller()) g_journal.Failure("Could not write the uninstaller and its entry", "", GetLastError());
    return kInstalled;
}
