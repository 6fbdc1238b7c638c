#include "app/command_line.h"

#include "discovery/path_text.h"

const wchar_t kUsageText[] =
    L"Usage: VellucentSetup.exe [/S] [/LOG[=file]] [/D=folder]\n"
    "       VellucentSetup.exe /U [/S] [/LOG[=file]]\n\n"
    "/S\tInstall without any window into every plug-in folder found and every folder installed "
    "into before, or into the /D folder; with no image editor found, into the plug-in's own "
    "folder under Program Files.\n"
    "/LOG=file\tAppend a log of the run to the file (/LOG alone: a log in the Windows folder's Temp).\n"
    "/D=folder\tInstall into this folder (made with every missing level). Must be last; spaces "
    "need no quotes.\n"
    "/U\tRemove the plug-in files setup installed (with /S: without any window).\n"
    "/?, /HELP\tShow this text.\n"
    "Also understood: /VERYSILENT, /SILENT, /QUIET, /QN as /S; /DIR= as /D=; "
    "/SUPPRESSMSGBOXES, /NORESTART, /SP-, /NOCANCEL (nothing to do).\n\n"
    "Exit codes: 0 success, 1602 cancelled or removal declined, 1603 failed, "
    "1618 another setup is running, 1639 bad command line, 1654 Windows update KB2533623 missing.";

namespace {

bool IsBlank(wchar_t c) {
    return c == ' ' || c == '\t';
}

// Whether text starts with the name (letter case aside).
bool StartsWith(const wchar_t* text, const wchar_t* name) {
    int length = lstrlenW(name);
    wchar_t head[32];
    if (length >= (int)CountOf(head)) return false;
    lstrcpynW(head, text, length + 1);
    return lstrlenW(head) == length && lstrcmpiW(head, name) == 0;
}

// Whether a switch ends here: a blank, the end of the line, or the next switch glued on.
bool EndsHere(const wchar_t* text) {
    return *text == 0 || IsBlank(*text) || *text == '/';
}

// A switch that takes a value (/D=, /LOG=): whether text starts with it; advances past it.
bool TakeSwitch(const wchar_t** text, const wchar_t* name) {
    if (!StartsWith(*text, name)) return false;
    *text += lstrlenW(name);
    return true;
}

// A switch on its own (/S): whether text starts with it, whole; advances past it only then.
bool TakeFlag(const wchar_t** text, const wchar_t* name) {
    if (!StartsWith(*text, name) || !EndsHere(*text + lstrlenW(name))) return false;
    *text += lstrlenW(name);
    return true;
}

// Copies a value up to the next blank outside quotes, without its quotes. Returns false
// when it is empty or does not fit.
bool TakeValue(const wchar_t** text, wchar_t* value, int capacity) {
    int length = 0;
    bool quoted = false;
    const wchar_t* p = *text;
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
bool IsFullPath(const wchar_t* path) {
    if (path[0] == '\\' && path[1] == '\\') return path[2] != 0;
    return ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' && path[2] == '\\';
}

// A drive's root (C:\\) or a share's (\\\\server\\share\\).
bool IsRoot(const wchar_t* path) {
    int length = lstrlenW(path);
    if (path[0] && path[1] == ':') return length == 2 || (length == 3 && path[2] == '\\');
    if (path[0] != '\\' || path[1] != '\\') return false;
    int separators = 0;
    for (const wchar_t* c = path + 2; *c; ++c)
        if (*c == '\\' && c[1]) ++separators;
    return separators <= 1;
}

// A device name that Windows opens whatever folder it stands in (CON, NUL, COM1, ...), also
// with an extension (NUL.txt).
bool IsReservedName(const wchar_t* part, int length) {
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    int base = 0;
    while (base < length && part[base] != '.')
        ++base;
    while (base > 0 && part[base - 1] == ' ')
        --base;
    wchar_t name[8];
    if (base == 0 || base >= (int)CountOf(name)) return false;
    lstrcpynW(name, part, base + 1);
    for (const wchar_t* device : kDevices)
        if (lstrcmpiW(name, device) == 0) return true;
    // COM1 to COM9, and COM¹, COM² and COM³, which Windows takes as those too (LPT alike).
    wchar_t digit = base == 4 ? name[3] : 0;
    bool port = (digit >= '1' && digit <= '9') || digit == 0x00B9 || digit == 0x00B2 || digit == 0x00B3;
    return port && (StartsWith(name, L"COM") || StartsWith(name, L"LPT"));
}

// A folder Windows takes as it is written: no device path (\\.\, \\?\), no "." or ".."
// part, no part ending in a dot or a blank (which Windows drops), no reserved device name,
// no stream (":" past the drive), and the full path Windows makes of it is the text itself.
bool IsPlainFolder(const wchar_t* folder) {
    if (StartsWith(folder, L"\\\\.\\") || StartsWith(folder, L"\\\\?\\")) return false;
    for (const wchar_t* c = folder + 2; *c; ++c)
        if (*c == ':' || *c == '/') return false;
    for (const wchar_t* part = folder; *part;) {
        const wchar_t* end = part;
        while (*end && *end != '\\')
            ++end;
        int length = (int)(end - part);
        if (length > 0) {
            if (part[length - 1] == '.' || part[length - 1] == ' ') return false;
            if (IsReservedName(part, length)) return false;
        }
        part = *end ? end + 1 : end;
    }
    wchar_t full[kTargetText];
    DWORD length = GetFullPathNameW(folder, CountOf(full), full, nullptr);
    return length > 0 && length < CountOf(full) && lstrcmpW(full, folder) == 0;
}

// /D=: the rest of the line, blanks at its end and surrounding quotes removed.
bool TakeFolder(const wchar_t* text, wchar_t* folder, int capacity) {
    wchar_t rest[kTargetText];
    if (!CopyText(rest, CountOf(rest), text)) return false;
    int length = lstrlenW(rest);
    while (length > 0 && IsBlank(rest[length - 1]))
        rest[--length] = 0;
    const wchar_t* start = rest;
    if (length >= 2 && rest[0] == '"' && rest[length - 1] == '"') {
        rest[length - 1] = 0;
        ++start;
    }
    // The same folder text as the list holds: room for a plug-in name after it. A drive or
    // share root is no folder to install into.
    if (IsRoot(start)) return false;
    if (!IsFullPath(start) || lstrlenW(start) >= capacity - 1 || !CopyText(folder, capacity, start))
        return false;
    for (const wchar_t* c = start; *c; ++c)
        if (*c == '"' || *c == '*' || *c == '?' || *c == '<' || *c == '>' || *c == '|') return false;
    return EnsureTrailingBackslash(folder, capacity) != nullptr && IsPlainFolder(folder);
}

}  // namespace

void ParseCommandLine(const wchar_t* arguments, CommandLine* out) {
    *out = {};
    const wchar_t* p = arguments ? arguments : L"";
    for (;;) {
        while (IsBlank(*p))
            ++p;
        if (!*p) break;
        out->given = 1;
        if (TakeSwitch(&p, L"/D=") || TakeSwitch(&p, L"/DIR=")) {
            if (!TakeFolder(p, out->folder, CountOf(out->folder))) {
                out->folder[0] = 0;
                out->bad = 1;
            }
            break;
        }
        if (TakeSwitch(&p, L"/LOG=")) {
            if (!TakeValue(&p, out->logPath, CountOf(out->logPath))) {
                out->logPath[0] = 0;
                out->bad = 1;
            }
            continue;
        }
        if (TakeFlag(&p, L"/LOG")) {
            out->logInTemp = 1;
            continue;
        }
        // Other installers' words for the same, as scripts and deployment tools pass them.
        if (TakeFlag(&p, L"/S") || TakeFlag(&p, L"/VERYSILENT") || TakeFlag(&p, L"/SILENT") ||
            TakeFlag(&p, L"/QUIET") || TakeFlag(&p, L"/QN")) {
            out->silent = 1;
            continue;
        }
        // Nothing to do: no box is ever shown with /S, nothing restarts Windows, there is no
        // start-up prompt and nothing to cancel.
        if (TakeFlag(&p, L"/SUPPRESSMSGBOXES") || TakeFlag(&p, L"/NORESTART") || TakeFlag(&p, L"/SP-") ||
            TakeFlag(&p, L"/NOCANCEL"))
            continue;
        if (TakeFlag(&p, L"/U")) {
            out->uninstall = 1;
            continue;
        }
        if (TakeFlag(&p, L"/?") || TakeFlag(&p, L"/HELP")) {
            out->help = 1;
            continue;
        }
        // Anything else, up to its end (the next blank or glued switch).
        out->bad = 1;
        do
            ++p;
        while (*p && !EndsHere(p));
    }
    // A removal takes away what was recorded, wherever it is: it takes no folder.
    if (out->uninstall && out->folder[0]) out->bad = 1;
    if (out->logInTemp && out->logPath[0]) out->bad = 1;
}
