#include "discovery/tree_scan.h"
#include "discovery/scan_rules.h"

#include <windows.h>
#include <string.h>

#include "discovery/candidates.h"
#include "discovery/path_text.h"
#include "discovery/registry.h"
#include "discovery/wow64.h"

int KeyPathStack::Push(wchar_t* keyPath, int capacity, const wchar_t* name, int* index) {
    if (depth >= kMaxDepth - 1) return 0;
    int length = lstrlenW(keyPath);
    if (length + 1 + lstrlenW(name) >= capacity) return 0;
    ++depth;
    savedIndex[depth] = *index;
    savedLength[depth] = length;
    keyPath[length] = '\\';
    CopyText(keyPath + length + 1, capacity - length - 1, name);
    *index = 0;
    return 1;
}

int KeyPathStack::Pop(wchar_t* keyPath) {
    if (depth < 0) {
        depth = -1;
        return -1;
    }
    keyPath[savedLength[depth]] = 0;
    return savedIndex[depth--];
}

bool LooksLikePluginValue(ScanTexts& t, const wchar_t* filterWord) {
    if (!t.data[0]) return false;
    StripLeadingNonLetters(t.data);
    if (!t.data[0] || t.data[1] != ':') return false;
    LowerAscii(t.keyPath);
    if (!wcsstr(t.keyPath, filterWord)) return false;
    if (wcsstr(t.keyPath, L"plug")) return true;
    LowerAscii(t.name);
    return wcsstr(t.name, L"plug") || wcsstr(t.name, L"directory1") || wcsstr(t.name, L"directory2") ||
           wcsstr(t.name, L"directory3");
}

void BuildLabel(ScanTexts& t, const wchar_t* hive) {
    const wchar_t* parts[] = {hive, t.keyPath, t.name};
    t.label[0] = 0;
    for (const wchar_t* part : parts) {
        AppendText(t.label, CountOf(t.label), part);
        AppendText(t.label, CountOf(t.label), L"  ");
    }
}

namespace {
// Every key is opened once, relative to its parent, and held while its values and
// subkeys are read: one open and one close per key instead of one per value and subkey.
void ScanRoot(HKEY root, const wchar_t* hive, ScanTexts& t, const wchar_t* baseWord, const wchar_t* vendorWord,
              const wchar_t* filterWord) {
    KeyPathStack stack;
    t.keyPath[0] = 0;
    if (!JoinPath(t.keyPath, CountOf(t.keyPath), vendorWord, baseWord)) return;
    const REGSAM access = RegistryAccessMask(g_registry.view64);
    HKEY held[kStackLevels + 1];  // held[0] the start key, held[d + 1] the key at stack depth d
    if (RegOpenKeyExW(root, t.keyPath, 0, access, &held[0]) != ERROR_SUCCESS) held[0] = nullptr;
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
            AddCandidate(t.data, CountOf(t.data), t.label);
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
                if (stack.Push(t.keyPath, CountOf(t.keyPath), t.subkey, &index)) {
                    HKEY child;
                    held[stack.depth + 1] = RegOpenKeyExW(key, t.subkey, 0, access, &child) == ERROR_SUCCESS ? child : nullptr;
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

void ScanRegistryTree(const wchar_t* baseWord, const wchar_t* vendorWord, const wchar_t* filterWord) {
    ScanTexts t;
    ScanRoot(HKEY_CURRENT_USER, L"HKEY_CURRENT_USER ", t, baseWord, vendorWord, filterWord);
    ScanRoot(HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE", t, baseWord, vendorWord, filterWord);
}


void ScanEditorTrees(void (*scan)(const wchar_t*, const wchar_t*, const wchar_t*)) {
    g_registry.view64 = 0;
    scan(L"software", L"quillane", L"");
    if (IsWow64()) {
        g_registry.view64 = 1;
        scan(L"software", L"adobe", L"photoshop");
    }
    g_registry.view64 = 0;
    scan(L"software", L"adobe", L"photoshop");
    scan(L"software", L"corel", L"paint");
    scan(L"software", L"jasc", L"paint");
    scan(L"software", L"xara", L"xarax");
}
