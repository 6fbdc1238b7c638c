#include "app/uninstall.h"

#include "app/exit_codes.h"
#include "app/run_log.h"
#include "discovery/path_text.h"
#include "install/install_record.h"
#include "install/removal.h"

namespace {

const wchar_t kTitle[] = L"" PRODUCT_NAME " setup";

// Asks before anything is removed, naming each folder of the recorded files once. Returns
// whether the user said yes.
bool RemovalConfirmed() {
    RecordList<RecordedFile> files;
    ReadRecordedFiles(&files);
    int count = files.count;
    static RemovalLines question;
    question.text[0] = 0;
    question.Add("Remove the " L"" PRODUCT_NAME " from these folders?\n");
    wchar_t last[kPathText] = L"";
    for (int i = 0; i < count; ++i) {
        wchar_t folder[kPathText];
        CopyText(folder, CountOf(folder), files.items[i].path);
        CutAfterLast(folder, '\\');
        if (lstrcmpiW(folder, last) == 0) continue;
        question.Add(L"    ", folder);
        CopyText(last, CountOf(last), folder);
    }
    if (count == 0) question.Add(L"    (no plug-in file is recorded any more)");
    return MessageBoxW(nullptr, question.text, kTitle, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// Says what was removed, what waits for the restart and what was kept and why.
void ShowRemoval(const RemovalOutcome& outcome) {
    static RemovalLines message;
    message.text[0] = 0;
    if (outcome.removedCount) {
        message.Add(L"Removed:");
        message.Add(outcome.removed.text);
    }
    if (outcome.restartCount) {
        message.Add(L"In use by a running program; renamed and removed when Windows restarts:");
        message.Add(outcome.restart.text);
    }
    if (outcome.keptCount) {
        message.Add(L"Kept:");
        message.Add(outcome.kept.text);
        message.Add(
            L"Setup removes only files as it wrote them. Close the program that uses a file, or "
            "remove a changed file yourself, and run the removal again.");
    }
    if (outcome.recordUnreadable)
        message.Add(
            L"Setup cannot read its record of what it installed, or the record may have been changed by "
            "someone without administrator rights. Nothing was removed.");
    else if (!outcome.removedCount && !outcome.restartCount && !outcome.keptCount)
        message.Add(L"No plug-in file was left to remove.");
    if (outcome.uninstallerAtRestart) message.Add(L"The uninstaller itself is deleted when Windows restarts.");
    MessageBoxW(nullptr, message.text, kTitle,
                MB_OK | (outcome.keptCount || outcome.recordUnreadable ? MB_ICONWARNING : MB_ICONINFORMATION));
}

}  // namespace

int RunUninstall(const CommandLine& line) {
    bool boxes = !line.silent && line.boxes;
    if (boxes && !RemovalConfirmed()) {
        g_runLog.Line(L"Removal declined; nothing removed.");
        return kExitUserCancelled;
    }
    static RemovalOutcome outcome;
    RemoveRecorded(&outcome);
    if (boxes) ShowRemoval(outcome);
    if (outcome.keptCount || outcome.recordUnreadable) return kExitInstallFailed;
    // A plug-in in use that went aside is removed already: it has a name no editor loads,
    // and only its file waits for the restart. Deployment tools (winget counts any other
    // code as a failed removal) are told 0.
    return kExitSuccess;
}
