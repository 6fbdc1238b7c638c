#include "discovery/path_text.h"

#include <windows.h>

int CopyText(char* dest, int capacity, const char* src) {
    if (capacity <= 0) return 0;
    dest[0] = 0;
    return AppendText(dest, capacity, src);
}

int AppendText(char* dest, int capacity, const char* src) {
    if (capacity <= 0) return 0;
    int n = lstrlenA(dest);
    while (*src && n < capacity - 1) dest[n++] = *src++;
    dest[n] = 0;
    return *src == 0;
}

void LowerAscii(char* text) {
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') *text += 'a' - 'A';
}

void UpperChar(char* p) {
    // CharUpperA takes a single character when the high word of its argument is zero.
    *p = (char)(UINT_PTR)CharUpperA((LPSTR)(UINT_PTR)(unsigned char)*p);
}

char* EnsureTrailingBackslash(char* text, int capacity) {
    int n = lstrlenA(text);
    if (n > 0 && text[n - 1] == '\\') return text;
    if (n + 1 >= capacity) return nullptr;
    text[n] = '\\';
    text[n + 1] = 0;
    return text;
}

char* StripLeadingNonLetters(char* text) {
    // An empty text (an empty registry value) has nothing to strip and no second byte.
    if (!text[0] || IsCharAlphaA(text[0])) return text;
    if (lstrlenA(text) > 390) text[390] = 0;
    char work[400];
    CopyText(work, sizeof work, text);
    int i = 1;
    while (work[i] && !IsCharAlphaA(work[i])) ++i;
    if (work[i] == 0) {
        text[0] = 0;
        return text;
    }
    CopyText(text, 391, work + i);
    return text;
}

char* CutAfterLast(char* text, char c) {
    for (int i = lstrlenA(text) - 2; i >= 1; --i) {
        if (text[i] == c) {
            text[i + 1] = 0;
            break;
        }
    }
    return text;
}

char* JoinPath(char* dest, int capacity, const char* name, const char* folder) {
    if (folder && !CopyText(dest, capacity, folder)) {
        dest[0] = 0;
        return nullptr;
    }
    if (!EnsureTrailingBackslash(dest, capacity) || !AppendText(dest, capacity, name)) {
        dest[0] = 0;
        return nullptr;
    }
    return dest;
}

void CapitalizeWords(char* text) {
    LowerAscii(text);
    if (!text[0]) return;
    UpperChar(text);
    int n = lstrlenA(text);
    for (int i = 0; i + 1 < n; ++i) {
        unsigned char next = (unsigned char)text[i + 1];
        if (!IsCharAlphaA(text[i]) && next >= 0x41 && next <= 0x7A) UpperChar(&text[i + 1]);
    }
}
