// Whether the bytes of an executable file are the very image the loader mapped: every byte
// of the file is accounted for, against a copy of the mapped image taken before any of the
// program's own code ran. Reads nothing but the two buffers, each within its size.
#pragma once

#include <windows.h>

// Whether file (size bytes) is the image whose copy is loaded (loadedSize bytes, laid out
// by relative virtual address, its headers at 0, as the loader left it at base):
// - the headers are the loaded ones (the image base the loader may rewrite aside);
// - every section's raw bytes are the loaded ones, but for the loader's own places: the
//   import addresses, the relocated values (each its file value moved by base - ImageBase),
//   the thread-storage index and the security cookie;
// - a section's raw bytes past what the loader maps of it (MappedFileBytes), and any gap
//   between headers and sections, are zeros;
// - nothing follows the last section but exactly the certificate table the headers point to.
// False for anything else, a file of another machine type or bitness included.
bool IsLoadedImage(const BYTE* file, DWORD size, const BYTE* loaded, DWORD loadedSize, ULONG_PTR base);

// How many of a section's file bytes the loader maps: its raw data, up to the end of the
// last page (of alignment bytes, the image's section alignment) its virtual size reaches.
DWORD MappedFileBytes(const IMAGE_SECTION_HEADER& section, DWORD alignment);
