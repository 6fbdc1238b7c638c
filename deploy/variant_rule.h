// Which plug-in builds belong in a target folder.
#pragma once

constexpr int kPayload32 = 3000;  // resource type of the 32-bit plug-in build
constexpr int kPayload64 = 3001;  // resource type of the 64-bit plug-in build

struct VariantList {
    int count;     // 1 or 2
    int types[2];  // in deployment order
};

// The rule for a given Windows bitness: 32-bit Windows gets (3000); 64-bit Windows gets
// (3001) for a folder containing "(64", else (3000) for one containing "86)", else
// (3001, 3000).
VariantList VariantListFor(const wchar_t* folder, bool windows64);

// The rule for the Windows this program runs on (IsWow64).
VariantList PayloadTypesFor(const wchar_t* folder);

// Whether the list holds the type.
bool HasPayloadType(const VariantList& list, int type);
