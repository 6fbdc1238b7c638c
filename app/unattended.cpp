#include "app/unattended.h"

#include "app/exit_codes.h"
#include "app/run_log.h"
#include "deploy/payload.h"
#include "discovery/discover_folders.h"
#include "discovery/path_text.h"
#include "install/install.h"
#include "install/install_record.h"
#include "install/own_plugin_folder.h"

namespace {

struct FolderText {
    wchar_t path[kTargetText];
};

// The folders of this run, each installed into once.
struct Run {
    RecordList<FolderText> done;
    bool failed = false;

    bool Done(const wchar_t* folder) const {
        for (int i = 0; i < done.count; ++i)
            if (lstrcmpiW(done.items[i].path, folder) == 0) return true;
        return false;
    }
    // Installs into the folder (made with its missing levels when create is set; a folder
    // that is gone otherwise is passed over).
    void Install(const wchar_t* folder, bool create) {
        if (Done(folder)) return;
        if (FolderText* entry = done.Add()) CopyText(entry->path, CountOf(entry->path), folder);
        CopyText(g_deploy.targetFolder, CountOf(g_deploy.targetFolder), folder);
        InstallResult result = InstallIntoTarget(create);
        if (result == kFolderUnusable && !create) {
            g_runLog.Line(L"Not there any more, passed over: ", folder);
            return;
        }
        if (result != kInstalled) failed = true;
    }
};

}  // namespace

int RunUnattended(const CommandLine& line) {
    // The component at its default: checked, nothing left out.
    ClearExclusions();
    Run run;
    if (line.folder[0]) {
        run.Install(line.folder, true);
    } else {
        // The list's items in the list's order, each installed into as it is found.
        DiscoverFolders();
        int found = 0;
        for (const FolderEntry& entry : g_folders.candidates) {
            if (!entry.path[0]) break;
            wchar_t folder[kTargetText];
            if (!ComposeTargetItem(entry, folder, CountOf(folder))) continue;
            g_runLog.Line(L"Folder found: ", folder);
            ++found;
            run.Install(folder, true);
        }
        // A machine without an editor yet (a build machine, one staged before the editor
        // arrives) gets the plug-in in its own folder, to point an editor at.
        if (found == 0) {
            wchar_t own[kTargetText];
            if (OwnPluginFolder(own, CountOf(own))) {
                g_runLog.Line(L"No image editor found; the plug-in goes into its own folder: ", own);
                run.Install(own, true);
            } else {
                g_runLog.Failure(L"No image editor found, and Program Files cannot be found", L"", GetLastError());
                run.failed = true;
            }
        }
    }
    // An upgrade replaces every copy: each folder an earlier install wrote into (one given
    // with /D= then too) gets the new builds.
    RecordList<RecordedFile> recorded;
    ReadRecordedFiles(&recorded);
    for (int i = 0; i < recorded.count; ++i) {
        wchar_t folder[kTargetText];
        if (!CopyText(folder, CountOf(folder), recorded.items[i].path)) continue;
        CutAfterLast(folder, '\\');
        if (!folder[0] || run.Done(folder)) continue;
        g_runLog.Line(L"Installed into before: ", folder);
        run.Install(folder, false);
    }
    return run.failed ? kExitInstallFailed : kExitSuccess;
}
