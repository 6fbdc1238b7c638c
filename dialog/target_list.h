// The target list: the drop-down of install folders, its browse entry and the folder
// picker behind it, and the "32"/"64" badges that follow the selected folder.
#pragma once

#include <windows.h>


extern const wchar_t kBrowseEntry[];

// Selects the folder in the list: the item of that text when the list holds one, else a new
// item before the browse entry, as a browsed folder stands. Copies it into the target folder.
void SelectGivenFolder(HWND dialog, const wchar_t* folder);

// Lists the candidate folders (each with the vendor subfolder when asked), then the browse
// entry; selects position 0 and copies its text into the target folder.
void FillTargetList(HWND dialog);

// WM_COMMAND from the list: a selection change copies the selected folder (after running
// the picker when the browse entry was chosen) and updates the badges.
void OnTargetListNotify(HWND dialog, int code);

// Runs the folder picker: a folder chosen there stands before the browse entry, selected
// (replacing an earlier browsed one); none chosen, the first item is selected. Either way
// the selection is copied into the target folder and the badges follow it. Returns whether
// a folder was chosen and is the target folder now.
bool BrowseIntoList(HWND dialog);

// Copies the text of the list's selected item into the target folder. Returns 0 (folder
// unchanged) when nothing is selected or the item does not fit.
int CopySelectedItem(HWND dialog);

// Whether the browse entry is the selected item (it names no folder).
bool BrowseEntrySelected(HWND dialog);

// Shows exactly the badges of the builds that the target folder gets on this Windows.
void UpdateBadges();
// The same for a given Windows bitness.
void UpdateBadgesFor(const wchar_t* folder, bool windows64);
