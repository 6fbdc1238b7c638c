// Registry tree walk that collects plug-in folders of installed image editors.
#pragma once

constexpr int kStackLevels = 20;
constexpr int kMaxDepth = 19;  // levels a walk may enter below its start key

// The way back up the tree during one walk, one level per subkey entered.
struct KeyPathStack {
    int depth = -1;  // top level; -1 when empty
    int savedIndex[kStackLevels];
    int savedLength[kStackLevels];

    // Enters subkey name: saves *index and the key path's length, appends "\name" and sets
    // *index to 0. Returns 1, or 0 (nothing changed) when 19 levels are in use or the key
    // path (capacity) has no room for the name.
    int Push(wchar_t* keyPath, int capacity, const wchar_t* name, int* index);

    // Leaves the top level: cuts the key path back and returns the saved index, or -1
    // when the stack is empty.
    int Pop(wchar_t* keyPath);
};

// Walks software\<vendorWord> under HKEY_CURRENT_USER, then HKEY_LOCAL_MACHINE, depth-first,
// each key's values before its subkeys, and hands every REG_SZ drive path of a key whose
// path contains filterWord and whose key path or value name says "plug" (or whose value
// is named directory1..3) to AddCandidate.
void ScanRegistryTree(const wchar_t* baseWord, const wchar_t* vendorWord, const wchar_t* filterWord);

// The same walk with the same results, reading through the by-path primitives, which open
// the key for every value and subkey. The reference for tests and the benchmark.
void ScanRegistryTreeByPath(const wchar_t* baseWord, const wchar_t* vendorWord, const wchar_t* filterWord);

// The discovery's walks in their fixed order with the view flag set for each: the vendor's
// own tree, 64-bit Photoshop (only on 64-bit Windows), then Photoshop, Corel, Jasc and
// Xara in the program's own view. scan is ScanRegistryTree, or the reference walk.
void ScanEditorTrees(void (*scan)(const wchar_t* baseWord, const wchar_t* vendorWord, const wchar_t* filterWord));
