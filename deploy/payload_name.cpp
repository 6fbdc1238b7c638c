/*
 * Turns a resource name into a file name in place: it is lower-cased with selected letters raised,
 * and underscores and colons are reworked.
 */
#include "deploy/payload.h"

#include <windows.h>

#include "discovery/path_text.h"

namespace {
void RemoveAt(wchar_t* text, int i, int count) {
    int n = lstrlenW(text);
    if (i + count > n) count = n - i;
    memmove(text + i, text + i + count, (n - i - count + 1) * sizeof(wchar_t));
}
}  // namespace

wchar_t* FormatPayloadName(wchar_t* name) {
    if (lstrlenW(name) >= 400) name[399] = 0;
    LowerAscii(name);
    if (!name[0]) return name;
    UpperChar(name);
    // The bound is recomputed on each pass because removals shorten the text. '.', apostrophes and
    // '8' keep the next letter lower, so .8BF becomes .8bf.
    for (int i = 0; i < lstrlenW(name) - 1; ++i) {
        if (name[i] == '_' && name[i + 1] == '_') {
            RemoveAt(name, i, 2);
            if (!name[i]) break;
            UpperChar(&name[i]);
        }
        if (name[i] == '_') {
            name[i] = ' ';
        } else if (name[i] == ':') {
            RemoveAt(name, i, 1);
            continue;
        } else if (IsCharAlphaW(name[i]) || name[i] == '\'' || name[i] == '.' || name[i] == '8') {
            continue;
        }
        if (name[i + 1]) UpperChar(&name[i + 1]);
    }
    return name;
}
