// The machine's record of what the installs wrote (per file its path, size and SHA-256),
// which folders they made, and which old plug-ins went aside for deletion at a restart:
// what the removal takes away, and no more. Kept in the 32-bit registry view by both builds.
#pragma once

#include <windows.h>

#include "deploy/file_hash.h"
#include "deploy/payload.h"

// The registry view of the record and of the Apps & features entry: the 32-bit one, where
// the 32-bit release writes them on 64-bit Windows, in both builds.
#ifdef _WIN64
constexpr REGSAM kMachineView = KEY_WOW64_32KEY;
#else
constexpr REGSAM kMachineView = 0;
#endif

struct RecordedFile {
    char path[kPathText];
    ULONGLONG size;
    char hash[kHashText];
};

constexpr int kRecordedFiles = 64;

// The files of a folder as one install wrote them: the folder's earlier lines give way to
// these; other folders' lines stay. made: the install made the folder. Returns false when
// the record cannot be written.
bool RecordFolder(const char* folder, const DeployOutcome& outcome, bool made);

// Reads the recorded files, up to capacity. Returns how many.
int ReadRecordedFiles(RecordedFile* files, int capacity);

// Drops one file's line.
void ForgetFile(const char* path);

// Old plug-ins renamed aside and deleted at the next restart, by full path.
void RecordAside(const char* path);
void ForgetAside(const char* path);
// The next one recorded after index (start with -1), into path (kPathText); -1 at the end.
int NextAside(int index, char* path);

// Whether an install made the folder, and forgetting that.
bool FolderWasMade(const char* folder);
void ForgetMadeFolder(const char* folder);
// The next folder recorded as made after index (start with -1), into folder; -1 at the end.
int NextMadeFolder(int index, char* folder);

// Total size of the recorded files in KB, rounded up (Apps & features' EstimatedSize).
DWORD RecordedKilobytes();

// Removes the whole record.
void DeleteRecord();

// The record's key, below HKEY_LOCAL_MACHINE\Software (tests read it).
extern const char kRecordKey[];
