// The header of a stored plug-in build: the mark "VCAB", the expanded size (32 bits,
// little-endian), the SHA-256 of the expanded bytes as 64 hex digits; the cabinet follows.
#pragma once

#include <windows.h>

#include "deploy/file_hash.h"

constexpr DWORD kLargestPayload = 256u << 20;  // no plug-in build is larger

struct PayloadHeader {
    DWORD expandedSize;
    wchar_t hash[kHashText];   // 64 hex digits of the expanded bytes' SHA-256
    const BYTE* cabinet;    // the cabinet that follows the header
    DWORD cabinetSize;
};

// Reads the header of a stored build. Returns false when the bytes do not start with a
// whole, well-formed header (the mark, a size from 1 to kLargestPayload, 64 hex digits) or
// no cabinet follows it.
bool ParsePayloadHeader(const BYTE* data, DWORD size, PayloadHeader* header);
