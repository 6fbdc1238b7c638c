// What the install and the removal tell of their steps, line by line: the process points it
// at the run's log; nobody listens by default.
#pragma once

#include <windows.h>

struct Journal {
    void (*line)(const char* text, const char* more);                  // the two texts, one line
    void (*failure)(const char* text, const char* what, DWORD error);  // the texts and the error
    void Line(const char* text, const char* more = "") const {
        if (line) line(text, more);
    }
    void Failure(const char* text, const char* what, DWORD error) const {
        if (failure) failure(text, what, error);
    }
};
extern Journal g_journal;
