// Bounded UTF-16 text helpers and the path helpers the discovery uses on folder texts.
// Every function that can grow a text takes the capacity of its buffer (characters, NUL included).
#pragma once

#include <stddef.h>

// The capacity of a text buffer in characters; refuses a pointer, which has none to give.
template <typename T, size_t N>
constexpr int CountOf(const T (&)[N]) {
    return (int)N;
}

// Copies src into dest, cut to fit. Returns 1 when all of src fit, 0 when it was cut.
int CopyText(wchar_t* dest, int capacity, const wchar_t* src);

// Appends src to dest, cut to fit. Returns 1 when all of src fit, 0 when it was cut.
int AppendText(wchar_t* dest, int capacity, const wchar_t* src);

// dest = src in UTF-8, cut before a character that would not fit whole. capacity in bytes,
// NUL included. Returns 1 when all of src fit, 0 when it was cut.
int Utf8Text(char* dest, int capacity, const wchar_t* src);

// ASCII A..Z become a..z in place; every other character stays.
void LowerAscii(wchar_t* text);

// Upper-cases the single character at p with CharUpperW.
void UpperChar(wchar_t* p);

// Appends a backslash unless the text already ends with one. Returns text, or null
// (text unchanged) when the buffer has no room for it.
wchar_t* EnsureTrailingBackslash(wchar_t* text, int capacity);

// Removes the non-letters at the start of a text that does not begin with a letter
// (a quote before C:\..., say). A text without any letter becomes empty. Returns text.
wchar_t* StripLeadingNonLetters(wchar_t* text);

// Ends the text right after the last c found between index 1 and length-2. Returns text.
wchar_t* CutAfterLast(wchar_t* text, char c);

// dest = folder (when given) + backslash if needed + name. Returns dest, or null with dest
// emptied when the result does not fit.
wchar_t* JoinPath(wchar_t* dest, int capacity, const wchar_t* name, const wchar_t* folder = nullptr);

// Lower-cases the text, then upper-cases its first character and every ASCII letter
// that follows a non-letter: c:\program files\ -> C:\Program Files\ .
void CapitalizeWords(wchar_t* text);
