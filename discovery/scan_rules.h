// What the registry tree walks do with each value they read; shared by the held walk and
// the by-path reference walk so that both apply the very same rules.
#pragma once

#include "discovery/registry.h"

// The texts of one walk; the key path is the one the walk is in.
struct ScanTexts {
    wchar_t keyPath[kRegText];
    wchar_t name[kRegText];
    wchar_t data[kRegText];
    wchar_t subkey[kRegText];
    wchar_t label[kRegText];
};

// Whether the value just read names a plug-in folder: a drive path (leading non-letters
// stripped from the data in place) in a key whose path, lower-cased in place, contains
// filterWord, and whose path or lower-cased value name says "plug" or "directory1..3".
bool LooksLikePluginValue(ScanTexts& t, const wchar_t* filterWord);

// label = hive, key path and value name, each followed by two spaces (cut to fit).
void BuildLabel(ScanTexts& t, const wchar_t* hive);
