#include "discovery/tree_scan.h"
#include "discovery/scan_rules.h"

#include <windows.h>
#include <string.h>

#include "discovery/candidates.h"
#include "discovery/path_text.h"
#include "discovery/registry.h"
#include "discovery/wow64.h"

int KeyPathStack::Push(char* keyPath, int capacity, const char* name, int* index) {
    if (depth >= kMaxDepth - 1) return 0;
    int length = lstrlenA(keyPath);
    if (length + 1 + lstrlenA(name) >= capacity) return 0;
    ++depth;
    savedIndex[depth] = *index;
    savedLength[depth] = length;
    keyPath[length] = '\\';
    CopyText(keyPath + length + 1, capacity - length - 1, name);
    *index = 0;
    return 1;
}

int KeyPathStack::Pop(char* keyPath) {
    if (depth < 0) {
        depth = -1;
        return -1;
    }
    keyPath[savedLength[depth]] = 0;
    return savedIndex[depth--];
}

bool LooksLikePluginValue(ScanTexts& t, const char* filterWord) {
    if (!t.data[0]) return false;
    StripLeadingNonLetters(t.data);
    if (!t.data[0] || t.data[1] != ':') return false;
    LowerAscii(t.keyPath);
    if (!strstr(t.keyPath, filterWord)) return false;
    if (strstr(t.keyPath, "plug")) return true;
    LowerAscii(t.name);
    return strstr(t.name, "plug") || strstr(t.name, "directory1") || strstr(t.name, "directory2") ||
           strstr(t.name, "directory3");
}

void BuildLabel(ScanTexts& t, const char* hive) {
    const char* parts[] = {hive, t.keyPath, t.name};
    t.label[0] = 0;
    for (const char* part : parts) {
        AppendText(t.label, sizeof t.label, part);
        AppendText(t.label, sizeof t.label, "  ");
    }
}

namespace {
// Every key is opened once, relative to its parent, and held while its values and
// subkeys are read: one open and one close per key instead of one per value and subkey.
void ScanRoot(HKEY root, const char* hive, ScanTexts& t, const char* baseWord, const char* vendorWord,
              const char* filterWord) {
    KeyPathStack stack;
    t.keyPath[0] = 0;
    if (!JoinPath(t.keyPath, sizeof t.keyPath, vendorWord, baseWord)) return;
    const REGSAM access = RegistryAccessMask(g_registry.view64);
    HKEY held[kStackLevels + 1];  // held[0] the start key, held[d + 1] the key at stack depth d
    if (RegOpenKeyExA(root, t.keyPath, 0, access, &held[0]) != ERROR_SUCCESS) held[0] = nullptr;
    int index = 0;
    for (;;) {
        HKEY key = held[stack.depth + 1];
        // Entering a key: all of its values, once. One too large to read (a big binary or
        // MRU value, a name over 255 characters) is skipped, not taken for the end.
        for (DWORD i = 0; key; ++i) {
            LONG status = ReadValueAt(key, i, t.name, t.data);
            if (status == ERROR_MORE_DATA) continue;
            if (status != ERROR_SUCCESS) break;
            if (!LooksLikePluginValue(t, filterWord)) continue;
            BuildLabel(t, hive);
            AddCandidate(t.data, sizeof t.data, t.label);
        }
        // Then its subkeys; a subkey too deep or too long to enter is skipped whole.
        for (;;) {
            key = held[stack.depth + 1];
            LONG status = key ? ReadSubkeyAt(key, index, t.subkey) : ERROR_NO_MORE_ITEMS;
            if (status == ERROR_MORE_DATA) {  // a name that cannot be read: the next one
                ++index;
                continue;
            }
            if (status == ERROR_SUCCESS) {
                if (stack.Push(t.keyPath, sizeof t.keyPath, t.subkey, &index)) {
                    HKEY child;
                    held[stack.depth + 1] = RegOpenKeyExA(key, t.subkey, 0, access, &child) == ERROR_SUCCESS ? child : nullptr;
                    break;
                }
                ++index;
                continue;
            }
            if (key) RegCloseKey(key);
            int parentIndex = stack.Pop(t.keyPath);
            if (parentIndex < 0) return;
            index = parentIndex + 1;
        }
    }
}
}  // namespace

void ScanRegistryTree(const char* baseWord, const char* vendorWord, const char* filterWord) {
    ScanTexts t;
    ScanRoot(HKEY_CURRENT_USER, "HKEY_CURRENT_USER ", t, baseWord, vendorWord, filterWord);
    ScanRoot(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", t, baseWord, vendorWord, filterWord);
}


void ScanEditorTrees(void (*scan)(const char*, const char*, const char*)) {
    g_registry.view64 = 0;
    scan("software", "quillane", "");
    if (IsWow64()) {
        g_registry.view64 = 1;
        scan("software", "adobe", "photoshop");
    }
    g_registry.view64 = 0;
    scan("software", "adobe", "photoshop");
    scan("software", "corel", "paint");
    scan("software", "jasc", "paint");
    scan("software", "xara", "xarax");
}
