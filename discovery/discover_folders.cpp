#include "discovery/discover_folders.h"

#include "discovery/app_lookup.h"
#include "discovery/path_text.h"
#include "discovery/registry.h"
#include "discovery/tree_scan.h"

namespace {
const char kVendorSubfolder[] = "Quillane\\";
}

// The order is the order of the list: the vendor's own key first, then 64-bit Photoshop,
// and so on; a folder keeps its first place.
void DiscoverFolders() {
    ScanEditorTrees(ScanRegistryTree);

    // The application lookups' folder, then the plug-in folder below it.
    static char scratch[kRegText];
    const int capacity = sizeof scratch;
    if (LookupAppFolder(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths",
                        "fireworks.exe", scratch) &&
        JoinPath(scratch, capacity, "plug-ins"))
        AddCandidate(scratch, capacity, "appath");
    if (LookupAppFolder(HKEY_CLASSES_ROOT, "PI3.Image", "shell\\open\\command", scratch) &&
        JoinPath(scratch, capacity, "plugin"))
        AddCandidate(scratch, capacity, "shell");
}

bool ComposeTargetItem(const FolderEntry& entry, char* item, int capacity) {
    // An item that would not fit is left out: a cut path names another folder.
    if (!entry.path[0] || !CopyText(item, capacity, entry.path)) return false;
    return !entry.useVendorSubfolder || AppendText(item, capacity, kVendorSubfolder);
}
