#include "discovery/candidates.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "discovery/path_text.h"
#include "discovery/registry.h"
#include "discovery/wow64.h"

const char kInstallLogPath[] = "c:\\inst581.txt";

FolderLists g_folders;

namespace {
void ForgetMissingParents();  // and the other memories of a run
}

FolderEntry::FolderEntry() : useVendorSubfolder(1), registryView64(0) { path[0] = 0; }

void FolderLists::Reset() {
    ForgetMissingParents();
    for (int i = 0; i < kFolderSlots; ++i) {
        candidates[i] = FolderEntry();
        exclusions[i] = FolderEntry();
    }
}

namespace {
// Parent folders found missing during this run. Discovery creates no folders, so a missing
// parent stays missing; junk values naming thousands of folders in one missing tree then
// cost one file-system call instead of one per character of each name.
struct MissingParents {
    static constexpr int kSize = 1024;
    unsigned long long hashes[kSize];
    int count;
    int next;
    void Reset() { count = next = 0; }
    bool Has(unsigned long long hash) const {
        for (int i = 0; i < count; ++i)
            if (hashes[i] == hash) return true;
        return false;
    }
    void Add(unsigned long long hash) {
        hashes[next] = hash;
        next = (next + 1) % kSize;
        if (count < kSize) ++count;
    }
} g_missingParents;

// Texts probed during this run and where their probe ended: registries name the same
// folder in many values, and each probe costs the file system a visit per attempt. The
// same text always ends the same way, since discovery changes no folder.
bool ParentMissing(const char* text, int length);

struct ProbeMemory {
    static constexpr int kSize = 1024;
    unsigned long long hashes[kSize];
    short outcomes[kSize];  // 0 free, 1 no folder found, else the accepted text's length + 1
    void Reset() {
        for (short& outcome : outcomes) outcome = 0;
    }
} g_probes;

// Whether the install log was found missing in this run. It is only ever appended to, never
// created, so one look per run does; a support person creates it before starting setup.
bool g_logMissing;

void ForgetMissingParents() {
    g_logMissing = false;
    g_missingParents.Reset();
    g_probes.Reset();
}

unsigned long long HashText(const char* text, int length, bool foldCase) {
    unsigned long long hash = 14695981039346656037ull;
    for (int i = 0; i < length; ++i) {
        unsigned char c = (unsigned char)text[i];
        if (foldCase && c >= 'A' && c <= 'Z') c += 'a' - 'A';
        hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

unsigned long long HashFolder(const char* text, int length) { return HashText(text, length, true); }

// The probe itself: the text, then ever shorter prefixes back to the parent folder.
int ProbeAttempts(char* text, int n) {
    // Every attempt below names the parent folder or something inside it.
    int parentEnd = n - 1;
    while (parentEnd >= 0 && text[parentEnd] != '\\') --parentEnd;
    if (parentEnd >= 3 && ParentMissing(text, parentEnd)) return 0;
    while (n >= 4) {
        if (SetCurrentDirectoryA(text)) return 1;
        if (text[n - 1] == '\\') return 0;
        text[--n] = 0;
    }
    return 0;
}

// Whether the folder text[0..length) is known or found not to be a folder.
bool ParentMissing(const char* text, int length) {
    unsigned long long hash = HashFolder(text, length);
    if (g_missingParents.Has(hash)) return true;
    char parent[kFolderText];
    if (length >= (int)sizeof parent) return false;
    CopyMemory(parent, text, length);
    parent[length] = 0;
    DWORD attributes = GetFileAttributesA(parent);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    g_missingParents.Add(hash);
    return true;
}
}  // namespace

int ProbeFolder(char* text) {
    int n = lstrlenA(text);
    if (n > 0 && text[n - 1] == '\\') text[--n] = 0;
    unsigned long long hash = HashText(text, n, false);
    int slot = (int)(hash % ProbeMemory::kSize);
    if (g_probes.outcomes[slot] && g_probes.hashes[slot] == hash) {
        text[g_probes.outcomes[slot] - 1] = 0;
        return g_probes.outcomes[slot] > 1;
    }
    int found = ProbeAttempts(text, n);
    g_probes.hashes[slot] = hash;
    g_probes.outcomes[slot] = (short)(found ? lstrlenA(text) + 1 : 1);
    return found;
}

namespace {
void LogCandidate(const char* text, const char* label) {
    if (g_logMissing) return;
    FILE* f = fopen(kInstallLogPath, "rt");
    if (!f) {
        g_logMissing = true;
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
    fputs(label, f);
    fputs("  ", f);
    fputs(text, f);
    fputs("\n", f);
    fclose(f);
}

// Ends the text before a vendor folder ("\quil...") so that the vendor subfolder the
// target list appends is not doubled.
void CutVendorFolder(char* text) {
    char* hit = strstr(text, "quil");
    if (hit && hit > text && hit[-1] == '\\') *hit = 0;
}

bool IsDriveRoot(const char* text) {
    return lstrlenA(text) <= 3;
}

// Resolves a probed folder text to its one full form: forward slashes, doubled backslashes,
// "." and ".." give way, so that every spelling of a folder is listed once and no spelling
// of a drive root gets through. Only absolute drive paths are taken: a relative text would
// resolve against whatever folder the last probe left current. Returns false to drop it.
bool ResolveFullPath(char* text, int capacity) {
    if (!IsCharAlphaA(text[0]) || text[1] != ':' || (text[2] != '\\' && text[2] != '/')) return false;
    char full[kFolderText];
    DWORD length = GetFullPathNameA(text, sizeof full, full, nullptr);
    if (length < 3 || length >= sizeof full || full[1] != ':' || full[2] != '\\') return false;
    int out = 3;
    for (int in = 3; full[in]; ++in) {
        if (full[in] == '\\' && full[out - 1] == '\\') continue;
        full[out++] = full[in];
    }
    full[out] = 0;
    if (IsDriveRoot(full)) return false;
    return CopyText(text, capacity, full) != 0;
}
}  // namespace

void AddCandidate(char* text, int capacity, const char* label) {
    if (!ProbeFolder(text) || !ResolveFullPath(text, capacity)) return;
    LogCandidate(text, label);
    LowerAscii(text);
    CutVendorFolder(text);
    if (IsDriveRoot(text)) return;
    if (!EnsureTrailingBackslash(text, capacity)) return;
    CapitalizeWords(text);
    for (FolderEntry& slot : g_folders.candidates) {
        if (!slot.path[0]) {
            if (!CopyText(slot.path, sizeof slot.path, text)) slot.path[0] = 0;
            else slot.registryView64 = g_registry.view64;
            return;
        }
        if (lstrcmpA(slot.path, text) == 0) return;
    }
}
