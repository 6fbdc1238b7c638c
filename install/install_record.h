// The machine's record of what the installs wrote (per file its path, size and SHA-256),
// which folders they made (with what they resolved to), and which old plug-ins went aside
// for deletion at a restart (with their size and SHA-256): what the removal takes away, and
// no more. Kept in the 32-bit registry view by both builds, in a key that only SYSTEM and
// administrators may change; a record anyone else could have written is not trusted.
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

// A recorded file (or an old plug-in aside): hash empty when its line cannot be read, and
// such a file is never deleted.
struct RecordedFile {
    wchar_t path[kPathText];
    ULONGLONG size;
    wchar_t hash[kHashText];
};

// A folder an install made, and the final path it resolved to then.
struct MadeFolder {
    wchar_t path[kPathText];
    WCHAR finalPath[MAX_PATH * 2];  // empty when the record does not say: then it is kept
};

// A part of the record read whole, however long (heap memory, freed at scope end).
template <typename T>
struct RecordList {
    T* items = nullptr;
    int count = 0;
    int capacity = 0;
    RecordList() = default;
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;
    ~RecordList() {
        if (items) HeapFree(GetProcessHeap(), 0, items);
    }
    // A new item at the end, zeroed; null when memory runs out.
    T* Add() {
        if (count == capacity) {
            int grown = capacity ? capacity * 2 : 16;
            void* more = items ? HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, items, grown * sizeof(T))
                               : HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, grown * sizeof(T));
            if (!more) return nullptr;
            items = (T*)more;
            capacity = grown;
        }
        T* item = &items[count++];
        ZeroMemory(item, sizeof *item);
        return item;
    }
};

// Whether the record may be trusted: it is missing, or its key is no link and only SYSTEM,
// administrators and TrustedInstaller may change it. False also when that cannot be read.
bool RecordTrusted();

// The files of a folder as one install wrote them. A complete install's lines replace the
// folder's earlier ones; after a failure only the written files' lines are set, and the
// others stay (their files are as they were). Asides go into the record with their size
// and hash. Returns false, the last error saying why, when the record cannot be written or is
// not trusted.
bool RecordFolder(const wchar_t* folder, const DeployOutcome& outcome, bool complete);

// A folder an install made, with the final path it resolved to then. Returns false when
// the record cannot be written or is not trusted.
bool RecordMadeFolder(const MadeFolder& folder);

// Reads every recorded file. Returns false when a record exists but is not trusted or
// cannot be read (list then incomplete).
bool ReadRecordedFiles(RecordList<RecordedFile>* files);

// Drops one file's line.
void ForgetFile(const wchar_t* path);

// Old plug-ins renamed aside and deleted at the next restart: recorded by folder (ending
// with a backslash), name, size and hash; forgotten and read back by full path.
void RecordAside(const wchar_t* folder, const AsideFile& aside);
void ForgetAside(const wchar_t* path);
bool ReadAsides(RecordList<RecordedFile>* asides);

// The folders the installs made (ending with a backslash): forgetting one, reading them all.
void ForgetMadeFolder(const wchar_t* folder);
bool ReadMadeFolders(RecordList<MadeFolder>* folders);

// Total size of the recorded files in KB, rounded up (Apps & features' EstimatedSize).
DWORD RecordedKilobytes();

// Removes the whole record.
void DeleteRecord();

// The record's key, below HKEY_LOCAL_MACHINE\Software (tests read it).
extern const wchar_t kRecordKey[];
