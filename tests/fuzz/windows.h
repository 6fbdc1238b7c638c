// The few Win32 calls and types that the text helpers and the image comparison use, for a
// native fuzz build on Linux (with -fshort-wchar: wchar_t is UTF-16, as on Windows; DWORD
// 32 bits, as on Windows, so that a sum wraps where it would there): the text calls behave
// as Windows' do for Latin, Greek, Cyrillic and CJK letters, the file calls model a disk on
// which every folder exists, the image headers are those of a 64-bit image. Nothing else of
// Windows is here.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

typedef int BOOL;
typedef unsigned int UINT;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* HMODULE;
typedef void* HKEY;
typedef DWORD REGSAM;
typedef DWORD ACCESS_MASK;
typedef unsigned char BYTE;
typedef void* HANDLE;
typedef wchar_t WCHAR;
typedef wchar_t* LPWSTR;
typedef const wchar_t* LPCWSTR;
typedef int INT;
typedef uint32_t ULONG;
typedef unsigned long long ULONGLONG;
#define MAX_PATH 260
#define TRUE 1
#define FALSE 0
#define WINAPI
#define CALLBACK
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define CopyMemory memcpy
#define MAKEINTRESOURCEW(i) ((LPWSTR)(UINT_PTR)(i))
#define CP_UTF8 65001
#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3
#define IS_HIGH_SURROGATE(c) ((c) >= 0xD800 && (c) <= 0xDBFF)
#define IS_LOW_SURROGATE(c) ((c) >= 0xDC00 && (c) <= 0xDFFF)
#define IS_INTRESOURCE(p) (((UINT_PTR)(p) >> 16) == 0)

static_assert(sizeof(wchar_t) == 2, "build with -fshort-wchar: Windows' wchar_t is UTF-16");

// Letters: ASCII, Latin-1 and Latin Extended (not the signs U+00D7 and U+00F7), Greek,
// Cyrillic, CJK ideographs, and ª µ º.
inline BOOL IsCharAlphaW(wchar_t c) {
    unsigned u = (unsigned)c;
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return TRUE;
    if (u >= 0xC0 && u <= 0x24F) return u != 0xD7 && u != 0xF7;
    if ((u >= 0x386 && u <= 0x3FF && u != 0x387) || (u >= 0x400 && u <= 0x481) || (u >= 0x48A && u <= 0x52F))
        return TRUE;
    if (u >= 0x4E00 && u <= 0x9FFF) return TRUE;
    return u == 0xAA || u == 0xB5 || u == 0xBA;
}

inline wchar_t UpperOf(wchar_t c) {
    unsigned u = (unsigned)c;
    if (u >= 'a' && u <= 'z') return (wchar_t)(u - 0x20);
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return (wchar_t)(u - 0x20);
    if (u == 0xFF) return (wchar_t)0x178;
    if (u >= 0x3B1 && u <= 0x3C9 && u != 0x3C2) return (wchar_t)(u - 0x20);
    if (u >= 0x430 && u <= 0x44F) return (wchar_t)(u - 0x20);
    if (u >= 0x450 && u <= 0x45F) return (wchar_t)(u - 0x50);
    return c;
}

// Upper case of one character; a pointer with a zero high word is one character, as
// CharUpperW takes it.
inline LPWSTR CharUpperW(LPWSTR text) {
    UINT_PTR c = (UINT_PTR)text;
    if (c >> 16) __builtin_trap();  // the helpers only ever pass single characters
    return (LPWSTR)(UINT_PTR)UpperOf((wchar_t)c);
}

inline int lstrlenW(LPCWSTR text) {
    int n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}
inline int lstrcmpW(LPCWSTR a, LPCWSTR b) {
    while (*a && *a == *b) ++a, ++b;
    return (int)(unsigned)*a - (int)(unsigned)*b;
}
inline int CompareStringOrdinal(LPCWSTR a, int aLength, LPCWSTR b, int bLength, BOOL ignoreCase) {
    if (aLength < 0) aLength = lstrlenW(a);
    if (bLength < 0) bLength = lstrlenW(b);
    for (int i = 0; i < aLength && i < bLength; ++i) {
        wchar_t x = ignoreCase ? UpperOf(a[i]) : a[i], y = ignoreCase ? UpperOf(b[i]) : b[i];
        if (x != y) return x < y ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    }
    return aLength == bLength ? CSTR_EQUAL : aLength < bLength ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}

// UTF-16 to UTF-8 as Windows converts it: a lone surrogate becomes U+FFFD; 0 when the
// output does not fit whole.
inline int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, char* out, int capacity,
                               LPCSTR, BOOL*) {
    if (codePage != CP_UTF8 || flags) __builtin_trap();
    if (length < 0) length = lstrlenW(text) + 1;
    int n = 0;
    for (int i = 0; i < length; ++i) {
        unsigned c = (unsigned)text[i];
        if (IS_HIGH_SURROGATE(c) && i + 1 < length && IS_LOW_SURROGATE((unsigned)text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + ((unsigned)text[++i] - 0xDC00);
        } else if (IS_HIGH_SURROGATE(c) || IS_LOW_SURROGATE(c)) {
            c = 0xFFFD;
        }
        unsigned char bytes[4];
        int count = 0;
        if (c < 0x80) bytes[count++] = (unsigned char)c;
        else if (c < 0x800) bytes[count++] = (unsigned char)(0xC0 | c >> 6), bytes[count++] = (unsigned char)(0x80 | (c & 0x3F));
        else if (c < 0x10000)
            bytes[count++] = (unsigned char)(0xE0 | c >> 12), bytes[count++] = (unsigned char)(0x80 | ((c >> 6) & 0x3F)),
            bytes[count++] = (unsigned char)(0x80 | (c & 0x3F));
        else
            bytes[count++] = (unsigned char)(0xF0 | c >> 18), bytes[count++] = (unsigned char)(0x80 | ((c >> 12) & 0x3F)),
            bytes[count++] = (unsigned char)(0x80 | ((c >> 6) & 0x3F)), bytes[count++] = (unsigned char)(0x80 | (c & 0x3F));
        for (int k = 0; k < count; ++k) {
            if (capacity) {
                if (n >= capacity) return 0;
                out[n] = (char)bytes[k];
            }
            ++n;
        }
    }
    return n;
}

// Every folder exists; paths are limited as Windows limits them.
inline BOOL SetCurrentDirectoryW(LPCWSTR path) { return lstrlenW(path) < 260; }
inline DWORD GetFileAttributesW(LPCWSTR path) {
    return lstrlenW(path) < 260 ? FILE_ATTRIBUTE_DIRECTORY : INVALID_FILE_ATTRIBUTES;
}
// Full form: forward slashes become backslashes; the text is otherwise taken as it is.
inline DWORD GetFullPathNameW(LPCWSTR path, DWORD capacity, LPWSTR out, LPWSTR* filePart) {
    (void)filePart;
    DWORD n = (DWORD)lstrlenW(path);
    if (n + 1 > capacity) return n + 1;
    for (DWORD i = 0; i <= n; ++i) out[i] = path[i] == '/' ? '\\' : path[i];
    return n;
}
// Long form: the disk model has no short names; the text comes back as it is.
inline DWORD GetLongPathNameW(LPCWSTR path, LPWSTR out, DWORD capacity) {
    DWORD n = (DWORD)lstrlenW(path);
    if (n + 1 > capacity) return n + 1;
    memmove(out, path, (n + 1) * sizeof(wchar_t));
    return n;
}

// The process heap, as the C library's.
typedef unsigned short WORD;
typedef uintptr_t ULONG_PTR;
#define HEAP_ZERO_MEMORY 0x8
inline HANDLE GetProcessHeap() { return (HANDLE)1; }
inline void* HeapAlloc(HANDLE, DWORD flags, size_t size) {
    return (flags & HEAP_ZERO_MEMORY) ? calloc(size ? size : 1, 1) : malloc(size ? size : 1);
}
inline BOOL HeapFree(HANDLE, DWORD, void* block) {
    free(block);
    return TRUE;
}

// The headers of a 64-bit (PE32+) image, laid out as Windows' winnt.h lays them.
#define IMAGE_DOS_SIGNATURE 0x5A4D
#define IMAGE_NT_SIGNATURE 0x00004550
#define IMAGE_NT_OPTIONAL_HDR_MAGIC 0x20b
#define IMAGE_NUMBEROF_DIRECTORY_ENTRIES 16
#define IMAGE_DIRECTORY_ENTRY_SECURITY 4
#define IMAGE_DIRECTORY_ENTRY_BASERELOC 5
#define IMAGE_DIRECTORY_ENTRY_TLS 9
#define IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG 10
#define IMAGE_DIRECTORY_ENTRY_IAT 12
#define IMAGE_REL_BASED_ABSOLUTE 0
#define IMAGE_REL_BASED_HIGHLOW 3
#define IMAGE_REL_BASED_DIR64 10
struct IMAGE_DOS_HEADER {
    WORD e_magic, e_cblp, e_cp, e_crlc, e_cparhdr, e_minalloc, e_maxalloc, e_ss, e_sp, e_csum, e_ip, e_cs,
        e_lfarlc, e_ovno, e_res[4], e_oemid, e_oeminfo, e_res2[10];
    LONG e_lfanew;
};
struct IMAGE_FILE_HEADER {
    WORD Machine, NumberOfSections;
    DWORD TimeDateStamp, PointerToSymbolTable, NumberOfSymbols;
    WORD SizeOfOptionalHeader, Characteristics;
};
struct IMAGE_DATA_DIRECTORY {
    DWORD VirtualAddress, Size;
};
struct IMAGE_OPTIONAL_HEADER {
    WORD Magic;
    BYTE MajorLinkerVersion, MinorLinkerVersion;
    DWORD SizeOfCode, SizeOfInitializedData, SizeOfUninitializedData, AddressOfEntryPoint, BaseOfCode;
    ULONGLONG ImageBase;
    DWORD SectionAlignment, FileAlignment;
    WORD MajorOperatingSystemVersion, MinorOperatingSystemVersion, MajorImageVersion, MinorImageVersion,
        MajorSubsystemVersion, MinorSubsystemVersion;
    DWORD Win32VersionValue, SizeOfImage, SizeOfHeaders, CheckSum;
    WORD Subsystem, DllCharacteristics;
    ULONGLONG SizeOfStackReserve, SizeOfStackCommit, SizeOfHeapReserve, SizeOfHeapCommit;
    DWORD LoaderFlags, NumberOfRvaAndSizes;
    IMAGE_DATA_DIRECTORY DataDirectory[IMAGE_NUMBEROF_DIRECTORY_ENTRIES];
};
struct IMAGE_NT_HEADERS {
    DWORD Signature;
    IMAGE_FILE_HEADER FileHeader;
    IMAGE_OPTIONAL_HEADER OptionalHeader;
};
struct IMAGE_SECTION_HEADER {
    BYTE Name[8];
    union {
        DWORD PhysicalAddress, VirtualSize;
    } Misc;
    DWORD VirtualAddress, SizeOfRawData, PointerToRawData, PointerToRelocations, PointerToLinenumbers;
    WORD NumberOfRelocations, NumberOfLinenumbers;
    DWORD Characteristics;
};
struct IMAGE_BASE_RELOCATION {
    DWORD VirtualAddress, SizeOfBlock;
};
struct IMAGE_TLS_DIRECTORY {
    ULONGLONG StartAddressOfRawData, EndAddressOfRawData, AddressOfIndex, AddressOfCallBacks;
    DWORD SizeOfZeroFill, Characteristics;
};
struct IMAGE_LOAD_CONFIG_DIRECTORY {
    DWORD Size, TimeDateStamp;
    WORD MajorVersion, MinorVersion;
    DWORD GlobalFlagsClear, GlobalFlagsSet, CriticalSectionDefaultTimeout;
    ULONGLONG DeCommitFreeBlockThreshold, DeCommitTotalFreeThreshold, LockPrefixTable, MaximumAllocationSize,
        VirtualMemoryThreshold, ProcessAffinityMask;
    DWORD ProcessHeapFlags;
    WORD CSDVersion, DependentLoadFlags;
    ULONGLONG EditList, SecurityCookie;
};
static_assert(sizeof(IMAGE_DOS_HEADER) == 64 && sizeof(IMAGE_NT_HEADERS) == 264 &&
                  sizeof(IMAGE_SECTION_HEADER) == 40,
              "the image headers as Windows lays them out");
static_assert(offsetof(IMAGE_LOAD_CONFIG_DIRECTORY, SecurityCookie) == 88,
              "the load configuration of a 64-bit image");
