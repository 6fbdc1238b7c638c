#include "app/uninstall.h"

#include "app/exit_codes.h"
#include "app/install_record.h"
#include "app/run_log.h"
#include "app/uninstall_entry.h"
#include "deploy/folder_writer.h"
#include "discovery/path_text.h"

namespace {

const char kTitle[] = PRODUCT_NAME " setup";

// The folder part of a path (ending with its backslash) and the file name.
void SplitPath(const char* path, char* folder, int capacity, const char** name) {
    CopyText(folder, capacity, path);
    *name = path + lstrlenA(CutAfterLast(folder, '\\'));
}

// A text that grows by lines, cut to fit.
struct Report {
    char text[4096];
    void Add(const char* line, const char* more = "") {
        AppendText(text, sizeof text, line);
        AppendText(text, sizeof text, more);
        AppendText(text, sizeof text, "\n");
    }
};

// What one removal did, for the message and the exit code.
struct Outcome {
    Report removed, restart, kept;
    int removedCount, restartCount, keptCount;
};

void RemoveOne(const RecordedFile& file, Outcome* outcome) {
    char folder[kPathText];
    const char* name;
    SplitPath(file.path, folder, sizeof folder, &name);
    HeldFolder held;
    RemoveResult result;
    char aside[kTemporaryDigits + 2] = "";
    if (OpenHeldFolder(&held, folder, 0)) {
        result = RemoveFromHeldFolder(held, name, file.size, file.hash, aside);
        CloseHeldFolder(&held, 0);
    } else {
        // A folder that is gone took the file with it; one that cannot be opened keeps it.
        DWORD error = GetLastError();
        result = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kRemoveGone : kRemoveFailed;
    }
    DWORD error = GetLastError();
    switch (result) {
        case kRemoved:
        case kRemoveGone:
            ForgetFile(file.path);
            outcome->removed.Add("    ", file.path);
            ++outcome->removedCount;
            g_runLog.Line(result == kRemoved ? "Removed: " : "Already gone: ", file.path);
            break;
        case kRemovedAtRestart: {
            ForgetFile(file.path);
            RecordAside(folder, aside);
            outcome->restart.Add("    ", file.path);
            ++outcome->restartCount;
            g_runLog.Line("In use, renamed aside and removed at the next restart: ", file.path);
            break;
        }
        case kRemoveChanged:
            outcome->kept.Add("    changed since it was installed: ", file.path);
            ++outcome->keptCount;
            g_runLog.Line("Kept, changed since it was installed: ", file.path);
            break;
        case kRemoveInUse:
            outcome->kept.Add("    in use by a program that does not let it go: ", file.path);
            ++outcome->keptCount;
            g_runLog.Failure("Kept, in use: ", file.path, error);
            break;
        case kRemoveFailed:
            outcome->kept.Add(
                error == ERROR_FILE_READ_ONLY ? "    read-only: " : "    could not be removed: ", file.path);
            ++outcome->keptCount;
            g_runLog.Failure("Kept: ", file.path, error);
            break;
    }
}

// Folders the installs made go once nothing is left in them; a folder that still holds
// something (a kept file, a file of someone else's) stays, and so does its line while a
// recorded file is in it.
void RemoveMadeFolders() {
    static char folders[kRecordedFiles][kPathText];
    static RecordedFile kept[kRecordedFiles];
    int count = ReadMadeFolders(folders, kRecordedFiles);
    int keptCount = ReadRecordedFiles(kept, kRecordedFiles);
    for (int i = 0; i < count; ++i) {
        bool stillUsed = false;
        for (int k = 0; k < keptCount; ++k) {
            char folder[kPathText];
            const char* name;
            SplitPath(kept[k].path, folder, sizeof folder, &name);
            if (lstrcmpiA(folder, folders[i]) == 0) stillUsed = true;
        }
        if (RemoveEmptyFolder(folders[i])) {
            g_runLog.Line("Removed the folder setup made: ", folders[i]);
            ForgetMadeFolder(folders[i]);
        } else if (!stillUsed) {
            g_runLog.Line("Kept the folder setup made, something else is in it: ", folders[i]);
            ForgetMadeFolder(folders[i]);
        }
    }
}

}  // namespace

void CleanUpAsides() {
    static char asides[kRecordedFiles][kPathText];
    int count = ReadAsides(asides, kRecordedFiles);
    for (int i = 0; i < count; ++i) {
        char folder[kPathText];
        const char* name;
        SplitPath(asides[i], folder, sizeof folder, &name);
        HeldFolder held;
        bool gone = !OpenHeldFolder(&held, folder, 0);
        if (!gone) {
            gone = DeleteFreeFileInHeldFolder(held, name);
            CloseHeldFolder(&held, 0);
        }
        if (gone) ForgetAside(asides[i]);
    }
}

int RunUninstall(const CommandLine& line) {
    static RecordedFile files[kRecordedFiles];
    int count = ReadRecordedFiles(files, kRecordedFiles);
    if (!line.silent) {
        static Report question;
        question.text[0] = 0;
        question.Add("Remove the " PRODUCT_NAME " from these folders?\n");
        char last[kPathText] = "";
        for (int i = 0; i < count; ++i) {
            char folder[kPathText];
            const char* name;
            SplitPath(files[i].path, folder, sizeof folder, &name);
            if (lstrcmpiA(folder, last) == 0) continue;
            question.Add("    ", folder);
            CopyText(last, sizeof last, folder);
        }
        if (count == 0) question.Add("    (no plug-in file is recorded any more)");
        if (MessageBoxA(nullptr, question.text, kTitle, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
            IDYES) {
            g_runLog.Line("Removal declined; nothing removed.");
            return kExitUserCancelled;
        }
    }
    CleanUpAsides();
    static Outcome outcome;
    outcome = {};
    for (int i = 0; i < count; ++i)
        RemoveOne(files[i], &outcome);
    RemoveMadeFolders();

    // Nothing recorded left: the record, the entry and the uninstaller go too.
    bool selfAtRestart = false;
    if (outcome.keptCount == 0) {
        char probe[1][kPathText];
        bool asidesLeft = ReadAsides(probe, 1) > 0;
        if (!asidesLeft)
            DeleteRecord();
        else
            g_runLog.Line("Old plug-ins in use stay recorded until a later run or the restart removes them.");
        selfAtRestart = !RemoveUninstaller();
        g_runLog.Line("Removed the Apps & features entry and the uninstaller.");
    }

    if (!line.silent) {
        static Report message;
        message.text[0] = 0;
        if (outcome.removedCount) {
            message.Add("Removed:");
            message.Add(outcome.removed.text);
        }
        if (outcome.restartCount) {
            message.Add("In use by a running program; renamed and removed when Windows restarts:");
            message.Add(outcome.restart.text);
        }
        if (outcome.keptCount) {
            message.Add("Kept:");
            message.Add(outcome.kept.text);
            message.Add(
                "Setup removes only files as it wrote them. Close the program that uses a file, or "
                "remove a changed file yourself, and run the removal again.");
        }
        if (!outcome.removedCount && !outcome.restartCount && !outcome.keptCount)
            message.Add("No plug-in file was left to remove.");
        if (selfAtRestart) message.Add("The uninstaller itself is deleted when Windows restarts.");
        MessageBoxA(nullptr, message.text, kTitle,
                    MB_OK | (outcome.keptCount ? MB_ICONWARNING : MB_ICONINFORMATION));
    }
    if (outcome.keptCount) return kExitInstallFailed;
    return outcome.restartCount ? kExitRestartNeeded : kExitSuccess;
}
