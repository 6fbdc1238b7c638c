// Plug-in builds stored compressed: a header of our own (the mark "VCAB", the expanded
// size, the SHA-256 of the expanded bytes) followed by an MSZIP cabinet holding the one
// file, expanded by the system's own decompressor (cabinet.dll's FDI, on every Windows).
// What does not expand to exactly the size and hash of its header is a damaged setup.
#pragma once

#include <windows.h>

#include "deploy/payload_header.h"

// Expands a stored build. Returns the expanded bytes (HeapAlloc'ed, the caller frees them)
// and their count, or null when the setup is damaged: no header, a cabinet the system cannot
// expand or that holds anything but one file of the header's size, or bytes whose SHA-256
// is not the header's. The last error is ERROR_FILE_CORRUPT then (ERROR_MOD_NOT_FOUND when
// cabinet.dll cannot be loaded, ERROR_NOT_ENOUGH_MEMORY).
// hash, when given (kHashText), receives the SHA-256 the expanded bytes were checked to have.
BYTE* ExpandPayload(const BYTE* data, DWORD size, DWORD* expandedSize, wchar_t* hash = nullptr);
