#include "discovery/candidates.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "discovery/path_text.h"
#include "discovery/registry.h"
#include "discovery/wow64.h"

const char kInstallLogPath[] = "c:\\inst581.txt";

FolderLists g_folders;

FolderEntry::FolderEntry() : useVendorSubfolder(1), registryView64(0) { path[0] = 0; }

namespace {
// Answers remembered for one run, by a hash of the question's text. Discovery creates and
// removes no folder, so the same question gets the same answer all run long.
struct Answers {
    static constexpr int kSize = 1024;
    unsigned long long hashes[kSize];
    short answers[kSize];  // 0: nothing remembered in the slot; else the answer + 1
    int Find(unsigned long long hash) const {
        int slot = (int)(hash % kSize);
        return answers[slot] && hashes[slot] == hash ? answers[slot] - 1 : -1;
    }
    void Remember(unsigned long long hash, int answer) {
        int slot = (int)(hash % kSize);
        hashes[slot] = hash;
        answers[slot] = (short)(answer + 1);
    }
};

// What a run of the discovery has learnt about the disk. Registries name the same folders
// in many values, and junk values name thousands of folders in one missing tree; each
// probe attempt costs the file system a visit.
struct RunMemory {
    Answers missingParents;  // 1: the folder is missing (or no folder)
    Answers probes;          // where the probe of the exact text ended: its length * 2, + 1
                             // when it found a folder
    bool logMissing;         // the install log is only appended to, never created: one look
                             // per run does (a support person creates it before setup runs)
    bool enabled = true;     // off: every question goes to the disk (the tests' reference)
    void Reset() {
        for (short& a : missingParents.answers) a = 0;
        for (short& a : probes.answers) a = 0;
        logMissing = false;
    }
} g_runMemory;

unsigned long long HashText(const wchar_t* text, int length, bool foldCase) {
    unsigned long long hash = 14695981039346656037ull;
    for (int i = 0; i < length; ++i) {
        wchar_t c = text[i];
        if (foldCase && c >= 'A' && c <= 'Z') c += 'a' - 'A';
        hash = (hash ^ (c & 0xFF)) * 1099511628211ull;
        hash = (hash ^ (c >> 8)) * 1099511628211ull;
    }
    return hash;
}

// Whether the folder text[0..length) is not a folder (letter case does not matter).
bool ParentMissing(const wchar_t* text, int length) {
    unsigned long long hash = HashText(text, length, true);
    int known = g_runMemory.enabled ? g_runMemory.missingParents.Find(hash) : -1;
    if (known >= 0) return known == 1;
    wchar_t parent[kFolderText];
    if (length >= (int)CountOf(parent)) return false;
    CopyMemory(parent, text, length * sizeof(wchar_t));
    parent[length] = 0;
    DWORD attributes = GetFileAttributesW(parent);
    bool missing = attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    g_runMemory.missingParents.Remember(hash, missing ? 1 : 0);
    return missing;
}

// A slash separates path parts wherever a backslash does.
bool IsSeparator(wchar_t c) { return c == '\\' || c == '/'; }

// The probe itself: the text, then ever shorter prefixes back to the parent folder.
int ProbeAttempts(wchar_t* text, int n) {
    // Every attempt below names the parent folder or something inside it.
    int parentEnd = n - 1;
    while (parentEnd >= 0 && !IsSeparator(text[parentEnd])) --parentEnd;
    if (parentEnd >= 3 && ParentMissing(text, parentEnd)) return 0;
    while (n >= 4) {
        if (SetCurrentDirectoryW(text)) return 1;
        if (IsSeparator(text[n - 1])) return 0;
        text[--n] = 0;
    }
    return 0;
}
}  // namespace

void UseRunMemory(bool on) {
    g_runMemory.Reset();
    g_runMemory.enabled = on;
}

void FolderLists::Reset() {
    g_runMemory.Reset();
    for (int i = 0; i < kFolderSlots; ++i) {
        candidates[i] = FolderEntry();
        exclusions[i] = FolderEntry();
    }
}

int ProbeFolder(wchar_t* text) {
    int n = lstrlenW(text);
    if (n > 0 && IsSeparator(text[n - 1])) text[--n] = 0;
    if (!g_runMemory.enabled) return ProbeAttempts(text, n);
    unsigned long long hash = HashText(text, n, false);
    // Remembered: the length the probe left the text at, and whether it found a folder,
    // so that a second meeting leaves the text exactly as the first did.
    int known = g_runMemory.probes.Find(hash);
    if (known >= 0) {
        text[known >> 1] = 0;
        return known & 1;
    }
    int found = ProbeAttempts(text, n);
    g_runMemory.probes.Remember(hash, (lstrlenW(text) << 1) | (found ? 1 : 0));
    return found;
}

namespace {
// The log is UTF-8 throughout: a folder named in any script is written as it is.
void PutText(const wchar_t* text, FILE* f) {
    char bytes[kFolderText * 3];
    Utf8Text(bytes, sizeof bytes, text);
    fputs(bytes, f);
}

void LogCandidate(const wchar_t* text, const wchar_t* label) {
    if (g_runMemory.enabled && g_runMemory.logMissing) return;
    FILE* f = fopen(kInstallLogPath, "rt");
    if (!f) {
        g_runMemory.logMissing = true;
        return;
    }
    fclose(f);
    f = fopen(kInstallLogPath, "a+t");
    if (!f) return;
    // Written plainly: the lines need no formatting, and the C runtime's formatted output
    // would add its whole number formatting to the installer.
    if (!g_folders.candidates[0].path[0]) {
        fputs("\n\n", f);
        fputs(IsWow64() ? "Wow64\n" : "x(86)\n", f);
    }
    fputs(g_registry.view64 ? "x64 " : "x32 ", f);
    PutText(label, f);
    fputs("  ", f);
    PutText(text, f);
    fputs("\n", f);
    fclose(f);
}

// Ends the (lower-case, full) text before its first path part that is the vendor folder,
// so that the vendor subfolder the target list appends is not doubled. Only a whole part
// counts: "\quillen\" or "\tranquil\" is another folder.
void CutVendorFolder(wchar_t* text) {
    static const wchar_t kVendorFolder[] = L"quillane";
    const int length = CountOf(kVendorFolder) - 1;
    for (wchar_t* part = text; *part; ++part) {
        if (part[0] != '\\') continue;
        int same = 0;
        while (same < length && part[1 + same] == kVendorFolder[same])
            ++same;
        if (same == length && (part[1 + length] == '\\' || part[1 + length] == 0)) {
            part[1] = 0;
            return;
        }
    }
}

bool IsDriveRoot(const wchar_t* text) {
    return lstrlenW(text) <= 3;
}

// Resolves a probed folder text to its one full form: forward slashes, doubled backslashes,
// "." and ".." give way, so that every spelling of a folder is listed once and no spelling
// of a drive root gets through. Only absolute drive paths are taken: a relative text would
// resolve against whatever folder the last probe left current. Returns false to drop it.
bool ResolveFullPath(wchar_t* text, int capacity) {
    if (!IsCharAlphaW(text[0]) || text[1] != ':' || (text[2] != '\\' && text[2] != '/')) return false;
    wchar_t full[kFolderText];
    DWORD length = GetFullPathNameW(text, CountOf(full), full, nullptr);
    if (length < 3 || length >= CountOf(full) || full[1] != ':' || full[2] != '\\') return false;
    int out = 3;
    for (int in = 3; full[in]; ++in) {
        if (full[in] == '\\' && full[out - 1] == '\\') continue;
        full[out++] = full[in];
    }
    full[out] = 0;
    if (IsDriveRoot(full)) return false;
    return CopyText(text, capacity, full) != 0;
}

// Short names (PROGRA~2) give way to the long ones, so that both spellings are one folder
// and the "(x86)" rule sees the real name. The folder exists: it was probed. A text whose
// long form does not fit stays as it is.
void UseLongForm(wchar_t* text, int capacity) {
    // Every short name has a tilde; a text without one is long already, and the file system
    // need not be asked (discovery meets the same folder in thousands of values).
    const wchar_t* tilde = text;
    while (*tilde && *tilde != '~')
        ++tilde;
    if (!*tilde) return;
    wchar_t longer[kFolderText];
    DWORD length = GetLongPathNameW(text, longer, CountOf(longer));
    // A long form that does not fit the caller's text stays short: cut, it would name
    // another folder (an ancestor, or none).
    if (length >= 3 && length < CountOf(longer) && (int)length < capacity && longer[1] == ':' && longer[2] == '\\')
        CopyText(text, capacity, longer);
}
}  // namespace

void AddCandidate(wchar_t* text, int capacity, const wchar_t* label) {
    if (!ProbeFolder(text) || !ResolveFullPath(text, capacity)) return;
    LogCandidate(text, label);
    UseLongForm(text, capacity);
    LowerAscii(text);
    CutVendorFolder(text);
    if (IsDriveRoot(text)) return;
    if (!EnsureTrailingBackslash(text, capacity)) return;
    CapitalizeWords(text);
    for (FolderEntry& slot : g_folders.candidates) {
        if (!slot.path[0]) {
            if (!CopyText(slot.path, CountOf(slot.path), text)) slot.path[0] = 0;
            else slot.registryView64 = g_registry.view64;
            return;
        }
        // The file system compares names regardless of case in every script; so does the list.
        if (CompareStringOrdinal(slot.path, -1, text, -1, TRUE) == CSTR_EQUAL) return;
    }
}
