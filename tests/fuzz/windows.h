// The few Win32 calls and types that the text helpers use, for a native fuzz build on
// Linux (with -fshort-wchar: wchar_t is UTF-16, as on Windows): the text calls behave as
// Windows' do for Latin, Greek, Cyrillic and CJK letters, the file calls model a disk on
// which every folder exists. Nothing else of Windows is here.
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
typedef wchar_t WCHAR;
typedef wchar_t* LPWSTR;
typedef const wchar_t* LPCWSTR;
typedef int INT;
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
