/*
 * Removes what the install record lists. RemoveRecorded first deletes old plug-ins left aside once
 * they are free, then tries each recorded file, then the folders the installs made. A file's line
 * is dropped when the file is removed, already gone or renamed aside for the restart, and stays
 * when the file is kept, so a later run tries it again. The outcome gathers lines and counts for
 * the user, and g_journal gets one line per file.
 */
#include "deploy/removal.h"

#include "deploy/folder_writer.h"
#include "deploy/install_record.h"
#include "deploy/journal.h"
#include "deploy/uninstall_entry.h"
#include "discovery/path_text.h"

void RemovalLines::Add(const char* line, const char* more) {
    AppendText(text, sizeof text, line);
    AppendText(text, sizeof text, more);
    AppendText(text, sizeof text, "\n");
}

namespace {

// The folder part of a path (ending with its backslash) and the file name.
void SplitPath(const char* path, char* folder, int capacity, const char** name) {
    CopyText(folder, capacity, path);
    *name = path + lstrlenA(CutAfterLast(folder, '\\'));
}

void RemoveOne(const RecordedFile& file, RemovalOutcome* outcome) {
    char folder[kPathText];
    const char* name;
    SplitPath(file.path, folder, sizeof folder, &name);
    HeldFolder held;
    RemoveResult result;
    // Receives the temporary name when a file in use is renamed aside; RecordAside then keeps it
    // for deletion at the restart.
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
            g_journal.Line(result == kRemoved ? "Removed: " : "Already gone: ", file.path);
            break;
        case kRemovedAtRestart: {
            ForgetFile(file.path);
            RecordAside(folder, aside);
            outcome->restart.Add("    ", file.path);
            ++outcome->restartCount;
            g_journal.Line("In use, renamed aside and removed at the next restart: ", file.path);
            break;
        }
        // Kept files keep their lines, so a later run tries them again and RemoveMadeFolders sees
        // their folders as still used.
        case kRemoveChanged:
            outcome->kept.Add("    changed since it was installed: ", file.path);
            ++outcome->keptCount;
            g_journal.Line("Kept, changed since it was installed: ", file.path);
            break;
        case kRemoveInUse:
            outcome->kept.Add("    in use by a program that does not let it go: ", file.path);
            ++outcome->keptCount;
            g_journal.Failure("Kept, in use: ", file.path, error);
            break;
        case kRemoveFailed:
            outcome->kept.Add(
                error == ERROR_FILE_READ_ONLY ? "    read-only: " : "    could not be removed: ", file.path);
            ++outcome->keptCount;
            g_journal.Failure("Kept: ", file.path, error);
            break;
    }
}

// Folders the installs made go once nothing is left in them; a folder that still holds
// something (a kept file, a file of someone else's) stays, and so does its line while a
// recorded file is in it.
void RemoveMadeFolders() {
    // Static, keeping these 64-entry arrays off the stack.
    static char folders[kRecordedFiles][kPathText];
    static RecordedFile kept[kRecordedFiles];
    int count = ReadMadeFolders(folders, kRecordedFiles);
    // Read after every RemoveOne, so only the lines of files still kept are here.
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
            g_journal.Line("Removed the folder setup made: ", folders[i]);
            ForgetMadeFolder(folders[i]);
        } else if (!stillUsed) {
            g_journal.Line("Kept the folder setup made, something else is in it: ", folders[i]);
            ForgetMadeFolder(folders[i]);
        }
    }
}

}  // namespace

// An aside is forgotten when its folder is gone or the delete succeeds; one still in use stays
// recorded for a later run or the restart.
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

void RemoveRecorded(RemovalOutcome* outcome) {
    static RecordedFile files[kRecordedFiles];
    // Read before CleanUpAsides and before any removal, so this run handles at most 64 lines, as
    // recorded when it began.
    int count = ReadRecordedFiles(files, kRecordedFiles);
    CleanUpAsides();
    *outcome = {};
    for (int i = 0; i < count; ++i)
        RemoveOne(files[i], outcome);
    RemoveMadeFolders();

    // Nothing recorded left: the record, the entry and the uninstaller go too.
    if (outcome->keptCount == 0) {
        // One slot is enough, since only whether any aside is left matters.
        char probe[1][kPathText];
        bool asidesLeft = ReadAsides(probe, 1) > 0;
        if (!asidesLeft)
            DeleteRecord();
        else
            g_journal.Line("Old plug-ins in use stay recorded until a later run or the restart removes them.");
        // A false result from RemoveUninstaller is reported as the uninstaller going at the
        // restart.
        outcome->uninstallerAtRestart = !RemoveUninstaller();
        g_journal.Line("Removed the Apps & features entry and the uninstaller.");
    }
}
