#include "deploy/payload.h"

#include <stdio.h>
#include <string.h>

#include "discovery/candidates.h"
#include "discovery/path_text.h"

DeployState g_deploy;

void DeployState::Reset() {
    targetFolder[0] = 0;
    outcome.Clear();
    for (FolderEntry& slot : g_folders.exclusions) slot.path[0] = 0;
}

void DeployOutcome::Clear() {
    written = failed = 0;
    firstFailure[0] = 0;
}

void AddExclusion(const char* componentName) {
    for (FolderEntry& slot : g_folders.exclusions) {
        if (!slot.path[0]) {
            CopyText(slot.path, sizeof slot.path, componentName);
            return;
        }
    }
}

void DeployPayloadType(int type) {
    EnumResourceNamesA(g_deploy.module, MAKEINTRESOURCEA(type), DeployPayloadResource, type);
}

void WriteUserRegValue(const char* keyPath, const char* valueName, DWORD size, const void* bytes, int isText) {
    HKEY key;
    DWORD disposition;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, (LPSTR) "", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, &disposition) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, valueName, 0, isText ? REG_SZ : REG_BINARY, (const BYTE*)bytes, size);
    RegCloseKey(key);
}

namespace {
struct PresetKind {
    const char* marker;
    const char* key;
    const char* prefix;
    int count;
    int bytesPerValue;
};

const PresetKind kPresetKinds[] = {
    {"PresetsSketchesbin", "Software\\Quillane\\Pencilore", "Portrait", 12, 64},
    {"PresetsBouquetsbin", "Software\\Quillane\\Weftwise", "Bouquet", 16, 128},
    {"PresetsPatternsbin", "Software\\Quillane\\Weftwise", "Patterns", 12, 128},
};

bool IsExcluded(const char* name) {
    for (const FolderEntry& slot : g_folders.exclusions) {
        if (!slot.path[0]) break;
        if (strstr(name, slot.path)) return true;
    }
    return false;
}

// Only values that lie wholly inside the resource are written.
void WritePresetValues(const PresetKind& kind, const BYTE* bytes, DWORD size) {
    for (int k = 1; k <= kind.count; ++k) {
        DWORD offset = (DWORD)(k - 1) * kind.bytesPerValue;
        if (offset + kind.bytesPerValue > size) break;
        char valueName[32];
        wsprintfA(valueName, "%s%0.2i", kind.prefix, k);
        WriteUserRegValue(kind.key, valueName, kind.bytesPerValue, bytes + offset, 0);
    }
}

// Writes the whole block next to the target first, then swaps it in, so that a failed or
// short write never leaves a truncated plug-in behind or destroys a good copy.
bool WriteFileWhole(const char* path, const BYTE* bytes, DWORD size) {
    // A read-only copy stays as it is. Windows refuses to replace it anyway; Wine's
    // MoveFileEx would replace it, so ask first.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    char temp[kPathText];
    if (!CopyText(temp, sizeof temp, path) || !AppendText(temp, sizeof temp, ".tmp")) return false;
    FILE* f = fopen(temp, "wb+");
    if (!f) return false;
    bool ok = fwrite(bytes, 1, size, f) == size;
    ok = (fclose(f) == 0) && ok;
    ok = ok && MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileA(temp);
    return ok;
}

void RecordFile(const char* path, bool ok) {
    DeployOutcome& out = g_deploy.outcome;
    if (ok) {
        out.written++;
        return;
    }
    if (out.failed++ == 0) CopyText(out.firstFailure, sizeof out.firstFailure, path);
}
}  // namespace

BOOL CALLBACK DeployPayloadResource(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
    HRSRC info = FindResourceA(module, name, MAKEINTRESOURCEA(param));
    if (!info) return FALSE;
    DWORD size = SizeofResource(module, info);
    if (!size) return FALSE;
    HGLOBAL block = LoadResource(module, info);
    const BYTE* bytes = block ? (const BYTE*)LockResource(block) : nullptr;
    if (!bytes) return FALSE;

    // Names come from the enumeration; numeric ids carry no file name and are skipped.
    if (IS_INTRESOURCE(name)) return TRUE;
    char formatted[400];
    CopyText(formatted, sizeof formatted, name);
    FormatPayloadName(formatted);
    char path[kPathText];
    bool fits = CopyText(path, sizeof path, g_deploy.targetFolder) && AppendText(path, sizeof path, formatted);

    if (IsExcluded(formatted)) return TRUE;
    for (const PresetKind& kind : kPresetKinds) {
        if (strstr(formatted, kind.marker)) {
            WritePresetValues(kind, bytes, size);
            return TRUE;
        }
    }
    RecordFile(path, fits && WriteFileWhole(path, bytes, size));
    return TRUE;
}
