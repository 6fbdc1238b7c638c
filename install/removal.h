// Removal without any window: takes away exactly what the installs recorded and is still as
// they wrote it, and the old plug-ins that went aside once they are free.
#pragma once

// A list of lines that grows as the removal goes, cut to fit.
struct RemovalLines {
    wchar_t text[4096];
    void Add(const wchar_t* line, const wchar_t* more = L"");
};

// What one removal did, file by file, for the message and the exit code.
struct RemovalOutcome {
    RemovalLines removed, restart, kept;  // the paths, "kept" with why
    int removedCount, restartCount, keptCount;
    bool uninstallerAtRestart;  // the uninstaller (this program) goes at the next restart
    bool recordUnreadable;      // a record is there but cannot be read or trusted: nothing removed
};

// Removes the recorded plug-in files whose size and SHA-256 still match (a file in use goes
// aside and at the next restart), the folders the installs made once they are empty, and,
// when nothing recorded is left, the record, the Apps & features entry and the uninstaller.
// A record that cannot be read or trusted removes nothing (outcome.recordUnreadable).
// Fills outcome.
void RemoveRecorded(RemovalOutcome* outcome);

// Deletes the old plug-ins that earlier runs renamed aside and that are free by now.
void CleanUpAsides();
