/*
 * Keeps the install record in the machine registry under one key with three subkeys. Files holds
 * one value per written path, with "size hash" as its data. Aside and Made folders hold one value
 * per path, with DWORD 1 as a marker. RecordFolder replaces one folder's file lines and adds its
 * aside and made flags, the Read functions list entries back for a removal, the Forget functions
 * drop single entries, and DeleteRecord takes the whole key away. Each call opens its subkey anew
 * through RecordKey and closes it on return, so nothing stays open between calls.
 */
#include "deploy/install_record.h"

#include "discovery/path_text.h"

#define RECORD_PARENT "Software\\" VENDOR_COMPANY
#define RECORD_LEAF PRODUCT_NAME " setup"

const char kRecordKey[] = RECORD_PARENT "\\" RECORD_LEAF;

namespace {

// One subkey of the record, opened for the call's length.
struct RecordKey {
    HKEY key = nullptr;
    RecordKey(const char* part, bool create) {
        char path[200];
        CopyText(path, sizeof path, kRecordKey);
        AppendText(path, sizeof path, "\\");
        AppendText(path, sizeof path, part);
        if (create)
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_READ | KEY_WRITE | kMachineView,
                            nullptr, &key, nullptr);
        else if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | KEY_WRITE | kMachineView, &key) !=
                 ERROR_SUCCESS)
            key = nullptr;
    }
    ~RecordKey() {
        if (key) RegCloseKey(key);
    }
    // The value name at index (kPathText), or false at the end.
    bool NameAt(DWORD index, char* name) {
        DWORD size = kPathText;
        return key &&
               RegEnumValueA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }
};

const char kFiles[] = "Files", kAside[] = "Aside", kMade[] = "Made folders";

// Whether path names a file directly in folder (letter case aside).
bool DirectlyIn(const char* path, const char* folder) {
    char parent[kPathText];
    CopyText(parent, sizeof parent, path);
    return lstrcmpiA(CutAfterLast(parent, '\\'), folder) == 0;
}

// The value name itself is the entry; the DWORD 1 is only a marker.
void SetFlag(const char* part, const char* name) {
    RecordKey record(part, true);
    DWORD one = 1;
    if (record.key) RegSetValueExA(record.key, name, 0, REG_DWORD, (const BYTE*)&one, sizeof one);
}

void DeleteValue(const char* part, const char* name) {
    RecordKey record(part, false);
    if (record.key) RegDeleteValueA(record.key, name);
}

int ReadNames(const char* part, char (*names)[kPathText], int capacity) {
    RecordKey record(part, false);
    int count = 0;
    // Names come in enumeration order and reading stops at capacity, so any further entries go
    // unread.
    while (count < capacity && record.NameAt((DWORD)count, names[count]))
        ++count;
    return count;
}

}  // namespace

bool RecordFolder(const char* folder, const DeployOutcome& outcome, bool made) {
    RecordKey files(kFiles, true);
    if (!files.key) return false;
    // The folder's earlier lines go first; deleting shifts the indices, so look again.
    char name[kPathText];
    for (DWORD index = 0; files.NameAt(index, name);) {
        if (DirectlyIn(name, folder))
            RegDeleteValueA(files.key, name);
        else
            ++index;
    }
    bool ok = true;
    for (int i = 0; i < outcome.fileCount; ++i) {
        const WrittenFile& file = outcome.files[i];
        char hash[kHashText], line[kHashText + 32];
        if (!HashBytes(file.bytes, file.size, hash)) {
            ok = false;
            continue;
        }
        // "size hash": nothing of it looks like a folder to the discovery, which walks this tree.
        wsprintfA(line, "%lu %s", file.size, hash);
        // The write comes before "&& ok", so it still runs after an earlier failure; ok ends false
        // if any hash or write failed, while the other files are still recorded.
        ok = RegSetValueExA(files.key, file.path, 0, REG_SZ, (const BYTE*)line, lstrlenA(line) + 1) ==
                 ERROR_SUCCESS &&
             ok;
        if (file.aside[0]) RecordAside(folder, file.aside);
    }
    if (made) SetFlag(kMade, folder);
    return ok;
}

int ReadRecordedFiles(RecordedFile* out, int capacity) {
    RecordKey files(kFiles, false);
    int count = 0;
    char name[kPathText];
    for (DWORD index = 0; count < capacity && files.NameAt(index, name); ++index) {
        char line[kHashText + 32] = "";
        // One byte less than the buffer is offered, so a terminator always fits even when the
        // stored data lacks one.
        DWORD type = 0, size = sizeof line - 1;
        if (RegQueryValueExA(files.key, name, nullptr, &type, (BYTE*)line, &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            continue;
        line[size < sizeof line ? size : sizeof line - 1] = 0;
        RecordedFile& file = out[count];
        file.size = 0;
        const char* p = line;
        // Leading decimal digits give the size: "1024 " followed by the hash gives 1024.
        for (; *p >= '0' && *p <= '9'; ++p)
            file.size = file.size * 10 + (ULONGLONG)(*p - '0');
        // A line without a space followed by exactly kHashText - 1 characters is skipped without
        // using a slot, and index still moves on to the next value.
        if (*p != ' ' || lstrlenA(p + 1) != kHashText - 1) continue;
        CopyText(file.hash, sizeof file.hash, p + 1);
        CopyText(file.path, sizeof file.path, name);
        ++count;
    }
    return count;
}

void ForgetFile(const char* path) {
    DeleteValue(kFiles, path);
}
void RecordAside(const char* folder, const char* name) {
    char path[kPathText];
    CopyText(path, sizeof path, folder);
    // The name is appended with no backslash added between it and folder.
    AppendText(path, sizeof path, name);
    SetFlag(kAside, path);
}
void ForgetAside(const char* path) {
    DeleteValue(kAside, path);
}
int ReadAsides(char (*paths)[kPathText], int capacity) {
    return ReadNames(kAside, paths, capacity);
}

void ForgetMadeFolder(const char* folder) {
    DeleteValue(kMade, folder);
}
int ReadMadeFolders(char (*folders)[kPathText], int capacity) {
    return ReadNames(kMade, folders, capacity);
}

DWORD RecordedKilobytes() {
    // Static keeps the kRecordedFiles entries off the stack; only that many files are summed.
    static RecordedFile files[kRecordedFiles];
    int count = ReadRecordedFiles(files, kRecordedFiles);
    ULONGLONG bytes = 0;
    for (int i = 0; i < count; ++i)
        bytes += files[i].size;
    // Rounds up to whole kilobytes: 1025 bytes gives 2.
    return (DWORD)((bytes + 1023) / 1024);
}

void DeleteRecord() {
    // RegDeleteTree takes no view: open the parent in the record's view and delete below it.
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, RECORD_PARENT, 0, KEY_ALL_ACCESS | kMachineView, &key) !=
        ERROR_SUCCESS)
        return;
    // The tree below the leaf goes first, then the leaf key itself, both in the record's view.
    RegDeleteTreeA(key, RECORD_LEAF);
    RegDeleteKeyExA(key, RECORD_LEAF, kMachineView, 0);
    RegCloseKey(key);
}
