#include "discovery/tree_scan.h"

#include <windows.h>
#include <string.h>

#include "discovery/candidates.h"
#include "discovery/path_text.h"
#include "discovery/registry.h"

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

namespace {
struct ScanTexts {
    char keyPath[kRegText];
    char name[kRegText];
    char data[kRegText];
    char subkey[kRegText];
    char label[kRegText];
};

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

// The label only serves the install log; an over-long one is shortened.
void BuildLabel(ScanTexts& t, const char* hive) {
    const char* parts[] = {hive, t.keyPath, t.name};
    t.label[0] = 0;
    for (const char* part : parts) {
        AppendText(t.label, sizeof t.label, part);
        AppendText(t.label, sizeof t.label, "  ");
    }
}

void ScanRoot(HKEY root, const char* hive, ScanTexts& t, const char* baseWord, const char* vendorWord,
              const char* filterWord) {
    KeyPathStack stack;
    t.keyPath[0] = 0;
    if (!JoinPath(t.keyPath, sizeof t.keyPath, vendorWord, baseWord)) return;
    int index = 0;
    for (;;) {
        // Entering a key: all of its values, once.
        while (EnumRegValue(root, t.keyPath, t.name, t.data) == ERROR_SUCCESS) {
            if (!LooksLikePluginValue(t, filterWord)) continue;
            BuildLabel(t, hive);
            AddCandidate(t.data, sizeof t.data, t.label);
        }
        // Then its subkeys; a subkey too deep or too long to enter is skipped whole.
        for (;;) {
            if (EnumRegSubkey(root, t.keyPath, t.subkey, index) == ERROR_SUCCESS) {
                if (stack.Push(t.keyPath, sizeof t.keyPath, t.subkey, &index)) break;
                ++index;
                continue;
            }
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
