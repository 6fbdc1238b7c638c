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

void FolderLists::Reset() {
    for (int i = 0; i < kFolderSlots; ++i) {
        candidates[i] = FolderEntry();
        exclusions[i] = FolderEntry();
    }
}

int ProbeFolder(char* text) {
    int n = lstrlenA(text);
    if (n > 0 && text[n - 1] == '\\') text[--n] = 0;
    while (n >= 4) {
        if (SetCurrentDirectoryA(text)) return 1;
        if (text[n - 1] == '\\') return 0;
        text[--n] = 0;
    }
    return 0;
}

namespace {
void LogCandidate(const char* text, const char* label) {
    FILE* f = fopen(kInstallLogPath, "rt");
    if (!f) return;
    fclose(f);
    f = fopen(kInstallLogPath, "a+t");
    if (!f) return;
    if (!g_folders.candidates[0].path[0]) fprintf(f, "\n\n%s", IsWow64() ? "Wow64\n" : "x(86)\n");
    fprintf(f, g_registry.view64 ? "x64 " : "x32 ");
    fprintf(f, "%s  %s", label, text);
    fprintf(f, "\n");
    fclose(f);
}

// Ends the text before a vendor folder ("\quil...") so that the vendor subfolder the
// target list appends is not doubled.
void CutVendorFolder(char* text) {
    char* hit = strstr(text, "quil");
    if (hit && hit > text && hit[-1] == '\\') *hit = 0;
}
}  // namespace

void AddCandidate(char* text, int capacity, const char* label) {
    if (!ProbeFolder(text)) return;
    LogCandidate(text, label);
    LowerAscii(text);
    CutVendorFolder(text);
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
