// The registry tree walk over the by-path primitives: the reference that the held walk of
// tree_scan.cpp must match, for its tests and the benchmark. The installer does not link it.
#include <windows.h>

#include "discovery/candidates.h"
#include "discovery/path_text.h"
#include "discovery/registry.h"
#include "discovery/scan_rules.h"
#include "discovery/tree_scan.h"

namespace {
// The same walk over the by-path primitives: every value and subkey read opens its key.
void ScanRootByPath(HKEY root, const wchar_t* hive, ScanTexts& t, const wchar_t* baseWord, const wchar_t* vendorWord,
                    const wchar_t* filterWord) {
    KeyPathStack stack;
    t.keyPath[0] = 0;
    if (!JoinPath(t.keyPath, CountOf(t.keyPath), vendorWord, baseWord)) return;
    int index = 0;
    for (;;) {
        for (;;) {
            LONG status = EnumRegValue(root, t.keyPath, t.name, t.data);
            if (status == ERROR_MORE_DATA) continue;
            if (status != ERROR_SUCCESS) break;
            if (!LooksLikePluginValue(t, filterWord)) continue;
            BuildLabel(t, hive);
            AddCandidate(t.data, CountOf(t.data), t.label);
        }
        for (;;) {
            LONG status = EnumRegSubkey(root, t.keyPath, t.subkey, index);
            if (status == ERROR_MORE_DATA) {
                ++index;
                continue;
            }
            if (status == ERROR_SUCCESS) {
                if (stack.Push(t.keyPath, CountOf(t.keyPath), t.subkey, &index)) break;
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

void ScanRegistryTreeByPath(const wchar_t* baseWord, const wchar_t* vendorWord, const wchar_t* filterWord) {
    ScanTexts t;
    ScanRootByPath(HKEY_CURRENT_USER, L"HKEY_CURRENT_USER ", t, baseWord, vendorWord, filterWord);
    ScanRootByPath(HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE", t, baseWord, vendorWord, filterWord);
}
