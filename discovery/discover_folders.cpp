#include "discovery/discover_folders.h"

#include "discovery/app_lookup.h"
#include "discovery/path_text.h"
#include "discovery/registry.h"
#include "discovery/tree_scan.h"

namespace {
const wchar_t kVendorSubfolder[] = L"Quillane\\";
}

// The order is the order of the list: the vendor's own key first, then 64-bit Photoshop,
// and so on; a folder keeps its first place.
void DiscoverFolders() {
    ScanEditorTrees(ScanRegistryTree);

    // The application lookups' folder, then the plug-in folder below it.
    static wchar_t scratch[kRegText];
    const int capacity = CountOf(scratch);
    if (LookupAppFolder(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths",
                        L"fireworks.exe", scratch) &&
        JoinPath(scratch, capacity, L"plug-ins"))
        AddCandidate(scratch, capacity, L"appath");
    if (LookupAppFolder(HKEY_CLASSES_ROOT, L"PI3.Image", L"shell\\open\\command", scratch) &&
        JoinPath(scratch, capacity, L"plugin"))
        AddCandidate(scratch, capacity, L"shell");
}

bool ComposeTargetItem(const FolderEntry& entry, wchar_t* item, int capacity) {
    // An item that would not fit is left out: a cut path names another folder.
    if (!entry.path[0] || !CopyText(item, capacity, entry.path)) return false;
    return !entry.useVendorSubfolder || AppendText(item, capacity, kVendorSubfolder);
}
