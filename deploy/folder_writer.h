// Writes files into the target folder through handles: the folder is opened once, and every
// later step (the temporary file, its data, the replace, a failed file's deletion) is done
// relative to that handle or through the file's own, so that no path is resolved twice and
// nothing can be redirected through a junction swapped in on the way.
#pragma once

#include <windows.h>

#include "deploy/file_hash.h"

// Why a payload file is not in place.
enum DeployFailure {
    kDeployOk = 0,
    kDeployWriteFailed,   // the file could not be written whole or moved into place
    kDeployPathTooLong,   // the file's path is longer than Windows allows
    kDeployBuildMissing,  // the executable does not carry the build, or it cannot be loaded
    kDeployFolderMoved,   // the file did not land in the folder that was chosen
    kDeployReadOnly,      // the old file is read-only and stays as it is
    kDeployInUse,         // the old file is open and can neither be replaced nor renamed aside
    kDeployDamaged,       // the stored build does not expand to what it must: a damaged setup
};

// What a removal did with one file.
enum RemoveResult {
    kRemoved,           // deleted
    kRemovedAtRestart,  // in use: renamed aside, deleted at the next restart
    kRemoveGone,        // not there any more
    kRemoveChanged,     // not what was written (size or SHA-256 differ): kept
    kRemoveInUse,       // open by a program that shares neither its deletion nor its renaming: kept
    kRemoveFailed,      // could not be opened or deleted (read-only, no rights): kept
};

// Longest temporary name: "~" and this many hex digits at most.
constexpr int kTemporaryDigits = 12;

// An old file renamed aside in its folder: deleted at the next restart, or by a later run
// once it is free and still these bytes.
struct AsideFile {
    wchar_t name[kTemporaryDigits + 2];  // empty: nothing went aside
    ULONGLONG size;
    wchar_t hash[kHashText];  // empty when it could not be read: then only the restart deletes it
};

// The folder held open for an install.
struct HeldFolder {
    HANDLE handle;                  // null while no folder is held
    int made;                       // 1 when OpenHeldFolder created it
    WCHAR finalPath[MAX_PATH * 2];  // what the folder resolved to once, as GetFinalPathNameByHandle gives it
};

// Opens the folder (a path ending with or without a backslash); when it is missing and
// create is set, makes it first (one level, as CreateDirectory does). Returns false, with
// nothing held, when it neither exists nor could be made, or is not a plain folder.
bool OpenHeldFolder(HeldFolder* folder, const wchar_t* path, int create);

// Closes the folder. When removeIfMade is set and OpenHeldFolder made it, deletes it through
// its handle first, which succeeds only while it is empty. Safe on a folder not held.
void CloseHeldFolder(HeldFolder* folder, int removeIfMade);

// Writes the bytes as the file of that name in the held folder: a temporary file of a new
// random name is created (never one that exists), written, checked, flushed, checked to lie
// in the folder, then renamed over the old file. An old file that is loaded (open, sharing
// its deletion) and so cannot be replaced is renamed aside (aside, its name empty when nothing
// went aside) and deleted at the next restart. Any failure
// deletes the temporary file through its handle and leaves the old file as it was; the last
// error says why. Returns kDeployOk or why not.
DeployFailure ReplaceInHeldFolder(const HeldFolder& folder,
                                  const wchar_t* fileName,
                                  const BYTE* bytes,
                                  DWORD size,
                                  AsideFile* aside);

// Removes the file of that name from the held folder when its size and SHA-256 (64 hex
// digits) are still those given, through its own handle. A file in use is renamed aside
// (aside, as above) and deleted at the next restart; with aside null it is kept
// (kRemoveInUse). The last error says why a file was kept.
RemoveResult RemoveFromHeldFolder(const HeldFolder& folder,
                                  const wchar_t* fileName,
                                  ULONGLONG expectedSize,
                                  const wchar_t* expectedHash,
                                  AsideFile* aside);

// Renames the open file (opened with DELETE access) aside in the held folder to a fresh
// random name and has it deleted at the next restart, by that name only. Returns false
// (nothing renamed, nothing registered) when it cannot be renamed.
bool RenameAsideForRestart(const HeldFolder& folder, HANDLE file, wchar_t* asideName, int capacity);

// Removes the folder through its own handle when it is empty and a plain folder (never
// through a junction or link put in its place) and, when finalPath is given, still resolves
// to it. Returns true when it is gone.
bool RemoveEmptyFolder(const wchar_t* path, const WCHAR* finalPath = nullptr);

// Deletes the file of that name (an old plug-in that went aside, the uninstaller) through
// its handle, when nothing has it open.
// Returns true when it is gone (deleted now, or not there).
bool DeleteFreeFileInHeldFolder(const HeldFolder& folder, const wchar_t* fileName);

// Whether the open file or folder is the very one the path names, reached without any link:
// from the path's root (a drive, a substituted or mapped letter, a share) each level is
// opened in turn, relative to the one above, and none may be a reparse point; the last must
// be the object (by volume and file index). Short (8.3) names pass, since the file system
// itself resolves them; a link anywhere on the way does not. False, the last error
// ERROR_CANT_ACCESS_FILE for a link or a level that cannot be opened, otherwise.
bool HandleIsAt(HANDLE object, const wchar_t* path);

// Whether two open handles are of the same file or folder (volume and file index).
bool SameFile(HANDLE one, HANDLE other);

// Opens or makes the file of that name in the held folder for this process alone (no
// sharing), to be deleted when its handle closes: a lock that ends with the process, however
// it ends. Null when it cannot be had; the last error says why (ERROR_SHARING_VIOLATION:
// another process holds it).
HANDLE HoldLockInHeldFolder(const HeldFolder& folder, const wchar_t* name);

// Opens the file of that name in the held folder (a plain name, never through a reparse
// point), or, when there is none, makes it new (exclusively, *made set; also opened for
// deletion). Null when neither works, the last error saying why.
HANDLE OpenOrMakeInHeldFolder(const HeldFolder& folder,
                              const wchar_t* name,
                              ACCESS_MASK access,
                              ULONG share,
                              bool* made);

// Deletes the file through its handle (opened with DELETE access), then closes it; the last
// error stays.
void DeleteAndClose(HANDLE file);

// Fills name with "~" and digits hex digits from the system's random generator (digits is
// cut to kTemporaryDigits). Returns false when the generator fails or the name does not fit.
bool DrawTemporaryName(wchar_t* name, int capacity, int digits);

// Process-wide seams of the writer; the product leaves them as Reset sets them.
struct WriterState {
    // Where the random bytes come from: the system's generator unless a test replaces it.
    // Returns false when it cannot give them.
    bool (*randomSource)(void* bytes, ULONG count);
    // Called after the temporary file is written and flushed, before it is put in place,
    // with the temporary file's name; null in the product. Tests act in that moment as
    // another program would.
    void (*beforeReplace)(const wchar_t* temporaryName);
    void Reset();  // the system's generator, no call before the replace
};
extern WriterState g_writer;
