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

// Old plug-ins renamed aside and deleted at the next restart: recorded by folder (ending
// with a backslash) and name, forgotten and read back by full path. Reading fills up to
// capacity paths and returns how many.
void RecordAside(const char* folder, const char* name);
void ForgetAside(const char* path);
int ReadAsides(char (*paths)[kPathText], int capacity);

// The folders the installs made (ending with a backslash): forgetting one, reading them all
// as ReadAsides does.
void ForgetMadeFolder(const char* folder);
int ReadMadeFolders(char (*folders)[kPathText], int capacity);

// Total size of the recorded files in KB, rounded up (Apps & features' EstimatedSize).
DWORD RecordedKilobytes();

// Removes the whole record.
void DeleteRecord();

// The record's key, below HKEY_LOCAL_MACHINE\Software (tests read it).
extern const char kRecordKey[];
