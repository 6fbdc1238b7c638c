// Bounded ANSI text helpers and the path helpers the discovery uses on folder texts.
// Every function that can grow a text takes the capacity of its buffer (characters, NUL included).
#pragma once

// Copies src into dest, cut to fit. Returns 1 when all of src fit, 0 when it was cut.
int CopyText(char* dest, int capacity, const char* src);

// Appends src to dest, cut to fit. Returns 1 when all of src fit, 0 when it was cut.
int AppendText(char* dest, int capacity, const char* src);

// ASCII A..Z become a..z in place; every other byte stays.
void LowerAscii(char* text);

// Upper-cases the single character at p with CharUpperA.
void UpperChar(char* p);

// Appends a backslash unless the text already ends with one. Returns text, or null
// (text unchanged) when the buffer has no room for it.
char* EnsureTrailingBackslash(char* text, int capacity);

// Removes the non-letters at the start of a text that does not begin with a letter
// (a quote before C:\..., say). A text without any letter becomes empty. Returns text.
char* StripLeadingNonLetters(char* text);

// Ends the text right after the last c found between index 1 and length-2. Returns text.
char* CutAfterLast(char* text, char c);

// dest = folder (when given) + backslash if needed + name. Returns dest, or null with dest
// emptied when the result does not fit.
char* JoinPath(char* dest, int capacity, const char* name, const char* folder = nullptr);

// Lower-cases the text, then upper-cases its first character and every ASCII letter
// that follows a non-letter: c:\program files\ -> C:\Program Files\ .
void CapitalizeWords(char* text);
