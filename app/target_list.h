// The target list: the drop-down of install folders, its browse entry and the folder
// picker behind it, and the "32"/"64" badges that follow the selected folder.
#pragma once

#include <windows.h>

extern const char kBrowseEntry[];

// Lists the candidate folders (each with the vendor subfolder when asked), then the browse
// entry; selects position 0 and copies its text into the target folder.
void FillTargetList(HWND dialog);

// WM_COMMAND from the list: a selection change copies the selected folder (after running
// the picker when the browse entry was chosen) and updates the badges.
void OnTargetListNotify(HWND dialog, int code);

// Copies the text of the list's selected item into the target folder. Returns 0 (folder
// unchanged) when nothing is selected or the item does not fit.
int CopySelectedItem(HWND dialog);

// Whether the browse entry is the selected item (it names no folder).
bool BrowseEntrySelected(HWND dialog);

// Shows exactly the badges of the builds that the target folder gets on this Windows.
void UpdateBadges();
// The same for a given Windows bitness.
void UpdateBadgesFor(const char* folder, bool windows64);
