// The candidate folder list that discovery fills, the exclusion list that shares its
// record, and the optional install log.
#pragma once

constexpr int kFolderSlots = 20;
constexpr int kFolderText = 800;

struct FolderEntry {
    wchar_t path[kFolderText];  // empty: free slot
    int useVendorSubfolder;  // non-zero: the target list shows path + "Quillane\"
    int registryView64;      // the registry view flag when the entry was added
    FolderEntry();
};

// Process-wide lists, built before the entry point runs. Slots fill from 0 without gaps.
struct FolderLists {
    FolderEntry candidates[kFolderSlots];
    FolderEntry exclusions[kFolderSlots];
    void Reset();  // back to the start-up state (tests)
};
extern FolderLists g_folders;

// The log is only appended to when this file already exists; it is never created.
extern const char kInstallLogPath[];

// Probes the folder text (capacity: its buffer), logs it, normalises it (lower case, cut at
// a "\quil" vendor folder, trailing backslash, capitalised words) and stores it in the
// first free candidate slot unless an equal text is stored already. The text changes in
// place. A folder that does not exist, or has no room for its backslash, is dropped.
void AddCandidate(wchar_t* text, int capacity, const wchar_t* label);

// Tries the text, then ever shorter prefixes back to its parent folder, as the current
// directory (a slash separates parts as a backslash does). Returns 1 with the text naming
// the existing folder, else 0.
int ProbeFolder(wchar_t* text);

// Turns the run's memory of probes, missing parents and the missing install log on (the
// default) or off, and forgets what it held. Off, every question goes to the disk: the
// reference the memory's answers are tested against.
void UseRunMemory(bool on);
