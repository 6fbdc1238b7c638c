/*
 * Bounded wide-text helpers: copying and appending that cut to fit and report whether they did,
 * UTF-8 conversion that never splits a surrogate pair, and the path edits the discovery applies to
 * folder texts. Functions that grow a text keep its terminator within capacity.
 */
#include "discovery/path_text.h"

#include <windows.h>

int CopyText(wchar_t* dest, int capacity, const wchar_t* src) {
    if (capacity <= 0) return 0;
    dest[0] = 0;
    return AppendText(dest, capacity, src);
}

int AppendText(wchar_t* dest, int capacity, const wchar_t* src) {
    if (capacity <= 0) return 0;
    int n = lstrlenW(dest);
    while (*src && n < capacity - 1) dest[n++] = *src++;
    dest[n] = 0;
    // Example: capacity 4, dest "ab", src "cd" gives "abc" and returns 0, since 'd' was left
    // unread.
    return *src == 0;
}

void LowerAscii(wchar_t* text) {
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') *text += 'a' - 'A';
}

void UpperChar(wchar_t* p) {
    // CharUpperW takes a single character when the high word of its argument is zero.
    *p = (wchar_t)(UINT_PTR)CharUpperW((LPWSTR)(UINT_PTR)*p);
}

int Utf8Text(char* dest, int capacity, const wchar_t* src) {
    if (capacity <= 0) return 0;
    int length = lstrlenW(src);
    // Tries all of src, then one character fewer each time, until its UTF-8 form fits in capacity
    // - 1 bytes, which leaves room for the terminator; n = 0 ends with an empty text.
    for (int n = length;; --n) {
        // Never half of a surrogate pair: the character goes whole or not at all.
        if (n > 0 && n < length && IS_LOW_SURROGATE(src[n])) continue;
        int bytes = n ? WideCharToMultiByte(CP_UTF8, 0, src, n, dest, capacity - 1, nullptr, nullptr) : 0;
        if (bytes > 0 || n == 0) {
            dest[bytes] = 0;
            return n == length;
        }
    }
}

wchar_t* EnsureTrailingBackslash(wchar_t* text, int capacity) {
    int n = lstrlenW(text);
    if (n > 0 && text[n - 1] == '\\') return text;
    // Both the backslash and the terminator must fit: with capacity 4, "C:" becomes "C:\" but
    // "C:\x" is refused.
    if (n + 1 >= capacity) return nullptr;
    text[n] = '\\';
    text[n + 1] = 0;
    return text;
}

wchar_t* StripLeadingNonLetters(wchar_t* text) {
    // An empty text (an empty registry value) has nothing to strip and no second byte.
    if (!text[0] || IsCharAlphaW(text[0])) return text;
    // The cut keeps the copy within work; writing back with capacity 391 means the text never
    // grows.
    if (lstrlenW(text) > 390) text[390] = 0;
    wchar_t work[400];
    CopyText(work, CountOf(work), text);
    // Scanning starts at 1 because text[0] is already known to be a non-letter.
    int i = 1;
    while (work[i] && !IsCharAlphaW(work[i])) ++i;
    if (work[i] == 0) {
        text[0] = 0;
        return text;
    }
    CopyText(text, 391, work + i);
    return text;
}

wchar_t* CutAfterLast(wchar_t* text, char c) {
    // Index 0 and the last character are passed over: in "C:\Dir\" the cut falls after "C:\",
    // giving "C:\".
    for (int i = lstrlenW(text) - 2; i >= 1; --i) {
        if (text[i] == c) {
            text[i + 1] = 0;
            break;
        }
    }
    return text;
}

wchar_t* JoinPath(wchar_t* dest, int capacity, const wchar_t* name, const wchar_t* folder) {
    if (folder && !CopyText(dest, capacity, folder)) {
        dest[0] = 0;
        return nullptr;
    }
    // With no folder given, the text already in dest is the folder that the name is appended to.
    if (!EnsureTrailingBackslash(dest, capacity) || !AppendText(dest, capacity, name)) {
        dest[0] = 0;
        return nullptr;
    }
    return dest;
}

void CapitalizeWords(wchar_t* text) {
    LowerAscii(text);
    if (!text[0]) return;
    UpperChar(text);
    int n = lstrlenW(text);
    for (int i = 0; i + 1 < n; ++i) {
        wchar_t next = text[i + 1];
        // IsCharAlphaW also counts non-ASCII letters, so a character after "é" is not raised.
        if (!IsCharAlphaW(text[i]) && next >= 0x41 && next <= 0x7A) UpperChar(&text[i + 1]);
    }
}
