// The log of a run that /LOG= asks for: lines of UTF-8 text appended to the file named, each
// written through at once, so that a run that is stopped still leaves what it did.
#pragma once

#include <windows.h>

#include "deploy/payload.h"

struct RunLog {
    HANDLE file;  // null: no log asked for, every call does nothing
    // Opens the file for appending (made when missing). With trustedOwnerOnly, a file that is
    // there already is taken only when SYSTEM or an administrator owns it (a log in a folder
    // where every user may make files). Returns false when it cannot or may not.
    bool Open(const wchar_t* path, bool trustedOwnerOnly = false);
    void Close();
    // One line: the two texts one after the other.
    void Line(const wchar_t* text, const wchar_t* more = L"");
    // One line: the texts, then the Windows error code and its text.
    void Failure(const wchar_t* text, const wchar_t* what, DWORD error);
    // The header: product, version, start time, Windows bitness and the command line.
    void Header(const wchar_t* arguments);
};
extern RunLog g_runLog;

// The install's and the removal's steps, every payload file written or failed among them,
// go into the log from now on.
void LogDeployment();
