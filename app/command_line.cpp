#include "app/command_line.h"

#include "discovery/path_text.h"

const char kUsageText[] =
    "Usage: VellucentSetup.exe [/S] [/LOG=file] [/D=folder]\n"
    "       VellucentSetup.exe /U [/S] [/LOG=file]\n\n"
    "/S\tInstall without any window into every plug-in folder found, or into the /D folder.\n"
    "/LOG=file\tAppend a log of the run to the file.\n"
    "/D=folder\tInstall into this folder only (made if missing). Must be last; spaces "
    "need no quotes.\n"
    "/U\tRemove the plug-in files setup installed (with /S: without any window).\n"
    "/?, /HELP\tShow this text.\n\n"
    "Exit codes: 0 success, 2 no plug-in folder found, 1602 removal declined, 1603 failed, "
    "1618 another setup is running, 1639 bad command line, 1654 Windows update KB2533623 missing, "
    "3010 a plug-in in use goes at the next restart.";

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Whether text starts with the switch (letter case aside); advances text past it.
bool TakeSwitch(const char** text, const char* name) {
    int length = lstrlenA(name);
    if (length > 16) return false;
    char head[17];
    lstrcpynA(head, *text, length + 1);
    if (lstrlenA(head) != length || lstrcmpiA(head, name) != 0) return false;
    *text += length;
    return true;
}

// Whether the switch ends here (a blank or the end of the line follows).
bool EndsHere(const char* text) {
    return *text == 0 || IsBlank(*text);
}

// Copies a value up to the next blank outside quotes, without its quotes. Returns false
// when it is empty or does not fit.
bool TakeValue(const char** text, char* value, int capacity) {
    int length = 0;
    bool quoted = false;
    const char* p = *text;
    for (; *p && (quoted || !IsBlank(*p)); ++p) {
        if (*p == '"') {
            quoted = !quoted;
            continue;
        }
        if (length + 1 >= capacity) return false;
        value[length++] = *p;
    }
    value[length] = 0;
    *text = p;
    return length > 0;
}

// A full path: a drive letter, colon and backslash, or a UNC share.
bool IsFullPath(const char* path) {
    if (path[0] == '\\' && path[1] == '\\') return path[2] != 0;
    return ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' && path[2] == '\\';
}

// /D=: the rest of the line, blanks at its end and surrounding quotes removed.
bool TakeFolder(const char* text, char* folder, int capacity) {
    char rest[kTargetText];
    if (!CopyText(rest, sizeof rest, text)) return false;
    int length = lstrlenA(rest);
    while (length > 0 && IsBlank(rest[length - 1]))
        rest[--length] = 0;
    const char* start = rest;
    if (length >= 2 && rest[0] == '"' && rest[length - 1] == '"') {
        rest[length - 1] = 0;
        ++start;
    }
    // The same folder text as the list holds: room for a plug-in name after it.
    if (!IsFullPath(start) || lstrlenA(start) >= capacity - 1 || !CopyText(folder, capacity, start))
        return false;
    for (const char* c = start; *c; ++c)
        if (*c == '"' || *c == '*' || *c == '?' || *c == '<' || *c == '>' || *c == '|') return false;
    return EnsureTrailingBackslash(folder, capacity) != nullptr;
}

}  // namespace

void ParseCommandLine(const char* arguments, CommandLine* out) {
    *out = {};
    const char* p = arguments ? arguments : "";
    for (;;) {
        while (IsBlank(*p))
            ++p;
        if (!*p) break;
        out->given = 1;
        if (TakeSwitch(&p, "/D=")) {
            if (!TakeFolder(p, out->folder, sizeof out->folder)) {
                out->folder[0] = 0;
                out->bad = 1;
            }
            break;
        }
        if (TakeSwitch(&p, "/LOG=")) {
            if (!TakeValue(&p, out->logPath, sizeof out->logPath)) {
                out->logPath[0] = 0;
                out->bad = 1;
            }
            continue;
        }
        if (TakeSwitch(&p, "/S") && EndsHere(p)) {
            out->silent = 1;
            continue;
        }
        if (TakeSwitch(&p, "/U") && EndsHere(p)) {
            out->uninstall = 1;
            continue;
        }
        if ((TakeSwitch(&p, "/?") || TakeSwitch(&p, "/HELP")) && EndsHere(p)) {
            out->help = 1;
            continue;
        }
        // Anything else, up to its end.
        out->bad = 1;
        while (*p && !IsBlank(*p))
            ++p;
    }
    // A removal takes away what was recorded, wherever it is: it takes no folder.
    if (out->uninstall && out->folder[0]) out->bad = 1;
}
