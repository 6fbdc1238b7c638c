// The setup's own file, held from before the program's first instruction (the loader's call
// of its thread-storage callback) on: the bytes the uninstaller is copied from, proven to be
// the file the running image was mapped from and, byte for byte, that image; never the file
// that now lies at the path the setup was started from (a running program's file can be
// renamed and replaced before it is opened).
#pragma once

#include <windows.h>

// Opens the running executable's file and holds it for the rest of the run, sharing neither
// writing nor deletion, so that nobody can replace or rename it from now on. Done by the
// loader's callback already; again only after ReleaseOwnImage. Returns false when it cannot
// be opened.
bool HoldOwnImage();

// The held file's bytes (HeapAlloc'ed; the caller frees them), once the system says it is
// the file the running image was mapped from and IsMappedImage holds for its bytes. Returns
// null, the last error saying why, when the file is not held, cannot be read, or is not the
// running image's (ERROR_FILE_CORRUPT).
BYTE* ReadOwnImage(DWORD* size);

// Whether the held file is proven as ReadOwnImage proves it, without copying it. False, the
// last error saying why, as ReadOwnImage says.
bool ProveOwnImage();

// Whether the bytes of an executable file are, every one, the running image's as the loader
// mapped it (IsLoadedImage against the copy taken before the program's code ran). False
// when no such copy could be taken.
bool IsMappedImage(const BYTE* file, DWORD size);

// The held file's identity (volume serial number and file index); false when not held.
bool OwnImageIdentity(DWORD* volume, ULONGLONG* index);

// Closes the held file (tests).
void ReleaseOwnImage();
