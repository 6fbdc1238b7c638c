// SHA-256 of bytes in memory or of an open file, through the system's CryptoAPI: what an
// install records of each file it wrote, and what a removal compares before it deletes.
#pragma once

#include <windows.h>

constexpr int kHashText = 65;  // 64 hex digits and the NUL

// The hash of the bytes as 64 upper-case hex digits. Returns false (text empty) when the
// system's provider cannot be used.
bool HashBytes(const BYTE* bytes, DWORD size, wchar_t* text);

// The hash of the whole file, read from its start through the handle (which needs read
// access), and its size. Returns false when it cannot be read.
bool HashOpenFile(HANDLE file, wchar_t* text, ULONGLONG* size);
