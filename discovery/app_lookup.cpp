#include "discovery/app_lookup.h"

#include "discovery/path_text.h"
#include "discovery/registry.h"

char* LookupAppFolder(HKEY root, const char* keyPath, const char* subkeyPath, char* output) {
    char key[kRegText];
    char text[kRegText];
    if (!JoinPath(key, sizeof key, subkeyPath, keyPath)) return nullptr;
    if (ReadRegString(root, key, "", text) != ERROR_SUCCESS) return nullptr;
    CutAfterLast(text, '\\');
    StripLeadingNonLetters(text);
    if (!text[0] || text[1] != ':') return nullptr;
    CopyText(output, kRegText, text);
    return output;
}
