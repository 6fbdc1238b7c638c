// What the install and the removal tell of their steps, line by line: the process points it
// at the run's log; nobody listens by default.
#pragma once

#include <windows.h>

struct Journal {
    void (*line)(const wchar_t* text, const wchar_t* more);                  // the two texts, one line
    void (*failure)(const wchar_t* text, const wchar_t* what, DWORD error);  // the texts and the error
    void Line(const wchar_t* text, const wchar_t* more = L"") const {
        if (line) line(text, more);
    }
    void Failure(const wchar_t* text, const wchar_t* what, DWORD error) const {
        if (failure) failure(text, what, error);
    }
};
extern Journal g_journal;
