#include "deploy/payload.h"

#include <windows.h>

#include "discovery/path_text.h"

namespace {
void RemoveAt(char* text, int i, int count) {
    int n = lstrlenA(text);
    if (i + count > n) count = n - i;
    memmove(text + i, text + i + count, n - i - count + 1);
}
}  // namespace

char* FormatPayloadName(char* name) {
    if (lstrlenA(name) >= 400) name[399] = 0;
    LowerAscii(name);
    if (!name[0]) return name;
    UpperChar(name);
    for (int i = 0; i < lstrlenA(name) - 1; ++i) {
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
        } else if (IsCharAlphaA(name[i]) || name[i] == '\'' || name[i] == '.' || name[i] == '8') {
            continue;
        }
        if (name[i + 1]) UpperChar(&name[i + 1]);
    }
    return name;
}
