// The few Win32 calls and types that the text helpers use, for a native fuzz build on
// Linux: the text calls behave as Windows' do for the Windows-1252 code page, the file
// calls model a disk on which every folder exists. Nothing else of Windows is here.
#pragma once

#include <stdint.h>
#include <string.h>

typedef int BOOL;
typedef unsigned int UINT;
typedef unsigned long DWORD;
typedef long LONG;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* HMODULE;
typedef void* HKEY;
typedef DWORD REGSAM;
typedef unsigned char BYTE;
typedef void* HANDLE;
typedef unsigned short WCHAR;
typedef unsigned long ULONG;
typedef unsigned long long ULONGLONG;
#define MAX_PATH 260
#define TRUE 1
#define FALSE 0
#define WINAPI
#define CALLBACK
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define CopyMemory memcpy
#define MAKEINTRESOURCEA(i) ((LPSTR)(UINT_PTR)(i))
#define IS_INTRESOURCE(p) (((UINT_PTR)(p) >> 16) == 0)

// Letters of Windows-1252: ASCII letters, the accented letters from 0xC0 (but not the
// signs 0xD7 and 0xF7), and Š š Œ œ Ž ž Ÿ ª µ º.
inline BOOL IsCharAlphaA(char c) {
    unsigned char u = (unsigned char)c;
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return TRUE;
    if (u >= 0xC0 && u != 0xD7 && u != 0xF7) return TRUE;
    switch (u) {
        case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
        case 0xAA: case 0xB5: case 0xBA:
            return TRUE;
    }
    return FALSE;
}

// Upper case of one Windows-1252 character; a pointer with a zero high word is one
// character, as CharUpperA takes it.
inline LPSTR CharUpperA(LPSTR text) {
    UINT_PTR c = (UINT_PTR)text;
    if (c >> 16) __builtin_trap();  // the helpers only ever pass single characters
    unsigned char u = (unsigned char)c;
    if (u >= 'a' && u <= 'z') u -= 0x20;
    else if (u == 0x9A || u == 0x9C || u == 0x9E) u -= 0x10;
    else if (u == 0xFF) u = 0x9F;
    else if (u >= 0xE0 && u != 0xF7) u -= 0x20;
    return (LPSTR)(UINT_PTR)u;
}

inline int lstrlenA(LPCSTR text) { return text ? (int)strlen(text) : 0; }
inline int lstrcmpA(LPCSTR a, LPCSTR b) { return strcmp(a, b); }

// Every folder exists; paths are limited as Windows limits them.
inline BOOL SetCurrentDirectoryA(LPCSTR path) { return strlen(path) < 260; }
inline DWORD GetFileAttributesA(LPCSTR path) {
    return strlen(path) < 260 ? FILE_ATTRIBUTE_DIRECTORY : INVALID_FILE_ATTRIBUTES;
}
// Full form: forward slashes become backslashes; the text is otherwise taken as it is.
inline DWORD GetFullPathNameA(LPCSTR path, DWORD capacity, LPSTR out, LPSTR* filePart) {
    (void)filePart;
    size_t n = strlen(path);
    if (n + 1 > capacity) return (DWORD)(n + 1);
    for (size_t i = 0; i <= n; ++i) out[i] = path[i] == '/' ? '\\' : path[i];
    return (DWORD)n;
}
// Long form: the disk model has no short names; the text comes back as it is.
inline DWORD GetLongPathNameA(LPCSTR path, LPSTR out, DWORD capacity) {
    size_t n = strlen(path);
    if (n + 1 > capacity) return (DWORD)(n + 1);
    memmove(out, path, n + 1);
    return (DWORD)n;
}
