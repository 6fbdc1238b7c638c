// The whole search for plug-in folders, in the order the target list shows them, and the
// text each folder is installed into.
#pragma once

#include "discovery/candidates.h"

// Looks for plug-in folders in the registry and fills the candidate list, in the list's
// order: the vendor's own key first, then 64-bit Photoshop, and so on.
void DiscoverFolders();

// The install folder of a candidate: its folder, with the vendor subfolder when asked.
// Returns false (item undefined) for an empty slot or an item that does not fit.
bool ComposeTargetItem(const FolderEntry& entry, wchar_t* item, int capacity);
