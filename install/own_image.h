// The setup's own file, held from the first instruction on: the bytes the uninstaller is
// copied from, checked to be the image that runs, never the file that now lies at the path
// the setup was started from (a running program's file can be renamed and replaced).
#pragma once

#include <windows.h>

// Opens the running executable's file and holds it for the rest of the run, sharing neither
// writing nor deletion, so that nobody can replace or rename it from now on. Call first.
// Returns false when it cannot be opened.
bool HoldOwnImage();

// The held file's bytes (HeapAlloc'ed; the caller frees them), once they are checked to be
// the image that runs. Returns null, the last error saying why, when the file is not held,
// cannot be read or is not the running image (ERROR_FILE_CORRUPT).
BYTE* ReadOwnImage(DWORD* size);

// Whether the bytes of an executable file are the image mapped at module: the headers (the
// image base aside) and every section that is not written at run time (code, read-only data,
// resources), with the loader's relocations and import addresses accounted for.
bool IsMappedImage(const BYTE* file, DWORD size, HMODULE module);

// The held file's identity (volume serial number and file index); false when not held.
bool OwnImageIdentity(DWORD* volume, ULONGLONG* index);

// Closes the held file (tests).
void ReleaseOwnImage();
