/*
 * Keeps the install record under HKEY_LOCAL_MACHINE in the record's view, in three subkeys: Files,
 * where each value is named for a written file's path and holds "size hash"; Aside, where flag
 * values are named for renamed plug-ins; and Made folders, where flag values are named for folders
 * an install made. Each call opens its subkey through RecordKey and closes it on return, so no
 * handle is kept between calls. The Next functions walk a subkey by index and reopen it on each
 * call, and DeleteRecord removes the record's whole key.
 */
#include "app/install_record.h"

#include "discovery/path_text.h"

const char kRecordKey[] = "Software\\" VENDOR_COMPANY "\\" PRODUCT_NAME " setup";

namespace {

// One subkey of the record, opened for the call's length.
struct RecordKey {
    HKEY key = nullptr;
    // The path is the record key, a backslash and the subkey, in 200 chars. With create false, a
    // missing subkey leaves key null, and every user of RecordKey checks key before using it.
    RecordKey(const char* part, bool create) {
        char path[200];
        CopyText(path, sizeof path, kRecordKey);
        AppendText(path, sizeof path, "\\");
        AppendText(path, sizeof path, part);
        if (create)
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_READ | KEY_WRITE | kMachineView, nullptr,
                            &key, nullptr);
        else if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | KEY_WRITE | kMachineView, &key) !=
                 ERROR_SUCCESS)
            key = nullptr;
    }
    ~RecordKey() {
        if (key) RegCloseKey(key);
    }
    // The value name at index (kPathText), or false at the end.
    bool NameAt(DWORD index, char* name) {
        // The size is counted in chars with the terminator and is reset on each call. A value name
        // that does not fit returns a failure, so the walk ends there.
        DWORD size = kPathText;
        return key &&
               RegEnumValueA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }
};

const char kFiles[] = "Files", kAside[] = "Aside", kMade[] = "Made folders";

// Whether path names a file directly in folder (letter case aside).
bool DirectlyIn(const char* path, const char* folder) {
    // The folder is taken with its trailing backslash. For folder C:\P\, the path C:\P\a.8bf is
    // directly in it and C:\P\sub\a.8bf is not.
    int length = lstrlenA(folder);
    if (lstrlenA(path) <= length) return false;
    char head[kPathText];
    lstrcpynA(head, path, length + 1);
    if (lstrcmpiA(head, folder) != 0) return false;
    for (const char* rest = path + length; *rest; ++rest)
        if (*rest == '\\') return false;
    return true;
}

// "size hash": nothing of it looks like a folder to the discovery, which walks this tree.
void FormatLine(char* line, int capacity, ULONGLONG size, const char* hash) {
    char digits[24];
    int n = 0;
    // The digits come out least significant first and are then reversed. For example, 1203 gives
    // "3021", which becomes "1203 ". A ULONGLONG has at most 20 digits, so the limit of 22 is
    // never reached.
    do {
        digits[n++] = (char)('0' + size % 10);
        size /= 10;
    } while (size && n < 22);
    char number[32];
    for (int i = 0; i < n; ++i)
        number[i] = digits[n - 1 - i];
    number[n] = ' ';
    number[n + 1] = 0;
    CopyText(line, capacity, number);
    AppendText(line, capacity, hash);
}

void SetFlag(const char* part, const char* name) {
    RecordKey record(part, true);
    DWORD one = 1;
    if (record.key) RegSetValueExA(record.key, name, 0, REG_DWORD, (const BYTE*)&one, sizeof one);
}

void DeleteValue(const char* part, const char* name) {
    RecordKey record(part, false);
    if (record.key) RegDeleteValueA(record.key, name);
}

int NextName(const char* part, int index, char* name) {
    RecordKey record(part, false);
    // Asking for index+1 lets callers start at -1, which reads entry 0.
    return record.NameAt((DWORD)(index + 1), name) ? index + 1 : -1;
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
    // A failed hash skips that file's line but the loop goes on. ok stays last in the expression,
    // so every remaining write is still tried.
    bool ok = true;
    for (int i = 0; i < outcome.fileCount; ++i) {
        const WrittenFile& file = outcome.files[i];
        char hash[kHashText], line[kHashText + 32];
        if (!HashBytes(file.bytes, file.size, hash)) {
            ok = false;
            continue;
        }
        FormatLine(line, sizeof line, file.size, hash);
        ok = RegSetValueExA(files.key, file.path, 0, REG_SZ, (const BYTE*)line, lstrlenA(line) + 1) ==
                 ERROR_SUCCESS &&
             ok;
        if (file.aside[0]) {
            char aside[kPathText];
            CopyText(aside, sizeof aside, folder);
            // The aside name is recorded as a full path: the folder plus the renamed file's name.
            AppendText(aside, sizeof aside, file.aside);
            SetFlag(kAside, aside);
        }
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
        // One byte is held back so the terminator has room when the stored data lacks one.
        DWORD type = 0, size = sizeof line - 1;
        if (RegQueryValueExA(files.key, name, nullptr, &type, (BYTE*)line, &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            continue;
        line[size < sizeof line ? size : sizeof line - 1] = 0;
        RecordedFile& file = out[count];
        file.size = 0;
        const char* p = line;
        for (; *p >= '0' && *p <= '9'; ++p)
            file.size = file.size * 10 + (ULONGLONG)(*p - '0');
        // A line without a single space after the digits, or without a hash of exactly kHashText-1
        // chars, is skipped and not counted.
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
void RecordAside(const char* path) {
    SetFlag(kAside, path);
}
void ForgetAside(const char* path) {
    DeleteValue(kAside, path);
}
int NextAside(int index, char* path) {
    return NextName(kAside, index, path);
}

bool FolderWasMade(const char* folder) {
    RecordKey made(kMade, false);
    return made.key &&
           RegQueryValueExA(made.key, folder, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}
void ForgetMadeFolder(const char* folder) {
    DeleteValue(kMade, folder);
}
int NextMadeFolder(int index, char* folder) {
    return NextName(kMade, index, folder);
}

DWORD RecordedKilobytes() {
    // The array is static rather than on the stack. Only the first kRecordedFiles lines are
    // summed. Rounding up turns 1025 bytes into 2 KB, and no files into 0.
    static RecordedFile files[kRecordedFiles];
    int count = ReadRecordedFiles(files, kRecordedFiles);
    ULONGLONG bytes = 0;
    for (int i = 0; i < count; ++i)
        bytes += files[i].size;
    return (DWORD)((bytes + 1023) / 1024);
}

void DeleteRecord() {
    // RegDeleteTree takes no view: open the parent in the record's view and delete below it.
    char parent[200];
    CopyText(parent, sizeof parent, kRecordKey);
    // The leaf is the text after the last backslash. For Software\Co\P setup, the parent becomes
    // Software\Co and the leaf P setup.
    char* leaf = parent + lstrlenA(parent);
    while (leaf > parent && leaf[-1] != '\\')
        --leaf;
    if (leaf == parent) return;
    leaf[-1] = 0;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, parent, 0, KEY_ALL_ACCESS | kMachineView, &key) != ERROR_SUCCESS) return;
    RegDeleteTreeA(key, leaf);
    // Deletes the leaf key itself in the record's view.
    RegDeleteKeyExA(key, leaf, kMachineView, 0);
    RegCloseKey(key);
}
