#include "install/removal.h"

#include "deploy/folder_writer.h"
#include "discovery/path_text.h"
#include "install/install_record.h"
#include "install/journal.h"
#include "install/uninstall_entry.h"

void RemovalLines::Add(const wchar_t* line, const wchar_t* more) {
    AppendText(text, CountOf(text), line);
    AppendText(text, CountOf(text), more);
    AppendText(text, CountOf(text), L"\n");
}

namespace {

// The folder part of a path (ending with its backslash) and the file name.
void SplitPath(const wchar_t* path, wchar_t* folder, int capacity, const wchar_t** name) {
    CopyText(folder, capacity, path);
    *name = path + lstrlenW(CutAfterLast(folder, '\\'));
}

void RemoveOne(const RecordedFile& file, RemovalOutcome* outcome) {
    wchar_t folder[kPathText];
    const wchar_t* name;
    SplitPath(file.path, folder, CountOf(folder), &name);
    if (!file.hash[0]) {
        // A line that cannot be read names nothing that may be deleted.
        outcome->kept.Add(L"    its line in the record cannot be read: ", file.path);
        ++outcome->keptCount;
        g_journal.Line(L"Kept, its line in the record cannot be read: ", file.path);
        return;
    }
    HeldFolder held;
    RemoveResult result;
    AsideFile aside = {};
    if (OpenHeldFolder(&held, folder, 0)) {
        result = RemoveFromHeldFolder(held, name, file.size, file.hash, &aside);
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
            outcome->removed.Add(L"    ", file.path);
            ++outcome->removedCount;
            g_journal.Line(result == kRemoved ? L"Removed: " : L"Already gone: ", file.path);
            break;
        case kRemovedAtRestart: {
            ForgetFile(file.path);
            RecordAside(folder, aside);
            outcome->restart.Add(L"    ", file.path);
            ++outcome->restartCount;
            g_journal.Line(L"In use, renamed aside and removed at the next restart: ", file.path);
            break;
        }
        case kRemoveChanged:
            outcome->kept.Add(L"    changed since it was installed: ", file.path);
            ++outcome->keptCount;
            g_journal.Line(L"Kept, changed since it was installed: ", file.path);
            break;
        case kRemoveInUse:
            outcome->kept.Add(L"    in use by a program that does not let it go: ", file.path);
            ++outcome->keptCount;
            g_journal.Failure(L"Kept, in use: ", file.path, error);
            break;
        case kRemoveFailed:
            outcome->kept.Add(
                error == ERROR_FILE_READ_ONLY ? L"    read-only: " : L"    could not be removed: ",
                file.path);
            ++outcome->keptCount;
            g_journal.Failure(L"Kept: ", file.path, error);
            break;
    }
}

// Folders the installs made go once nothing is left in them and they still resolve to
// where they did when made; a folder that still holds something (a kept file, a file of
// someone else's) stays, and so does its line while a recorded file is in it.
void RemoveMadeFolders() {
    RecordList<MadeFolder> folders;
    RecordList<RecordedFile> kept;
    ReadMadeFolders(&folders);
    ReadRecordedFiles(&kept);
    // Deepest first: a folder made inside another made one goes before it.
    for (int i = 1; i < folders.count; ++i)
        for (int j = i; j > 0 && lstrlenW(folders.items[j].path) > lstrlenW(folders.items[j - 1].path); --j) {
            MadeFolder swap = folders.items[j];
            folders.items[j] = folders.items[j - 1];
            folders.items[j - 1] = swap;
        }
    for (int i = 0; i < folders.count; ++i) {
        const MadeFolder& made = folders.items[i];
        // Still used while a recorded file lies in it or in any folder below it: a made
        // folder that only holds another made one, which holds a kept file, stays recorded
        // too, to go once that file has gone.
        bool stillUsed = false;
        int madeLength = lstrlenW(made.path);
        for (int k = 0; k < kept.count; ++k)
            if (lstrlenW(kept.items[k].path) > madeLength &&
                CompareStringOrdinal(kept.items[k].path, madeLength, made.path, madeLength, TRUE) ==
                    CSTR_EQUAL)
                stillUsed = true;
        if (made.finalPath[0] && RemoveEmptyFolder(made.path, made.finalPath)) {
            g_journal.Line(L"Removed the folder setup made: ", made.path);
            ForgetMadeFolder(made.path);
        } else if (!stillUsed) {
            g_journal.Line(made.finalPath[0]
                               ? L"Kept the folder setup made, something else is in it or it was replaced: "
                               : L"Kept the folder, the record does not say where it led: ",
                           made.path);
            ForgetMadeFolder(made.path);
        }
    }
}

}  // namespace

void CleanUpAsides() {
    RecordList<RecordedFile> asides;
    ReadAsides(&asides);
    for (int i = 0; i < asides.count; ++i) {
        const RecordedFile& aside = asides.items[i];
        wchar_t folder[kPathText];
        const wchar_t* name;
        SplitPath(aside.path, folder, CountOf(folder), &name);
        HeldFolder held;
        // Only the very file that went aside: a line without its hash, or a file that is
        // not those bytes any more, is forgotten and the file left alone.
        // A folder that is gone took the file with it; one that cannot be opened now (no
        // access, a disk not there) keeps the line for a later run.
        RemoveResult result;
        if (OpenHeldFolder(&held, folder, 0)) {
            result = aside.hash[0] ? RemoveFromHeldFolder(held, name, aside.size, aside.hash, nullptr)
                                   : kRemoveChanged;
            CloseHeldFolder(&held, 0);
        } else {
            DWORD error = GetLastError();
            result =
                error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kRemoveGone : kRemoveFailed;
        }
        if (result == kRemoved || result == kRemoveGone || result == kRemoveChanged) ForgetAside(aside.path);
    }
}

void RemoveRecorded(RemovalOutcome* outcome) {
    *outcome = {};
    RecordList<RecordedFile> files;
    if (!ReadRecordedFiles(&files)) {
        // A record that is there but cannot be read or trusted: nothing is removed, and
        // the removal does not say it is done.
        outcome->recordUnreadable = true;
        g_journal.Failure(
            L"The record of what setup installed cannot be read or is not trusted; nothing removed", L"",
            GetLastError());
        return;
    }
    CleanUpAsides();
    for (int i = 0; i < files.count; ++i)
        RemoveOne(files.items[i], outcome);
    RemoveMadeFolders();

    // Nothing recorded left: the record, the entry and the uninstaller go too.
    if (outcome->keptCount == 0) {
        RecordList<RecordedFile> asides;
        ReadAsides(&asides);
        if (asides.count == 0)
            DeleteRecord();
        else
            g_journal.Line(
                L"Old plug-ins in use stay recorded until a later run or the restart removes them.");
        outcome->uninstallerAtRestart = !RemoveUninstaller();
        g_journal.Line(L"Removed the Apps & features entry and the uninstaller.");
    }
}
