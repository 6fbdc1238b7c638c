/*
 * Reduces the default value of a registry key, such as a quoted command line, to a drive folder
 * ending in a backslash, or null.
 */
#include "discovery/app_lookup.h"

#include "discovery/path_text.h"
#include "discovery/registry.h"

wchar_t* LookupAppFolder(HKEY root, const wchar_t* keyPath, const wchar_t* subkeyPath, wchar_t* output) {
    wchar_t key[kRegText];
    wchar_t text[kRegText];
    if (!JoinPath(key, CountOf(key), subkeyPath, keyPath)) return nullptr;
    if (ReadRegString(root, key, L"", text) != ERROR_SUCCESS) return nullptr;
    CutAfterLast(text, '\\');
    StripLeadingNonLetters(text);
    // Only a drive letter and colon count as a folder; a bare program name is refused.
    if (!text[0] || text[1] != ':') return nullptr;
    CopyText(output, kRegText, text);
    return output;
}
