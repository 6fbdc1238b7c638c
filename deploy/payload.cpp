#include "deploy/payload.h"

#include <string.h>

#include "deploy/payload_archive.h"
#include "deploy/variant_rule.h"
#include "discovery/candidates.h"
#include "discovery/path_text.h"

DeployState g_deploy;

void DeployState::Reset() {
    CloseTargetFolder(0);
    fileDone = nullptr;
    compressedBuilds = 0;
    targetFolder[0] = 0;
    outcome.Clear();
    ClearExclusions();
}

void DeployOutcome::Clear() {
    for (int i = 0; i < fileCount; ++i)
        if (files[i].expanded) HeapFree(GetProcessHeap(), 0, files[i].expanded);
    written = failed = 0;
    firstReason = kDeployOk;
    firstError = ERROR_SUCCESS;
    firstFailure[0] = 0;
    fileCount = 0;
}

void AddExclusion(const char* componentName) {
    for (FolderEntry& slot : g_folders.exclusions) {
        if (!slot.path[0]) {
            CopyText(slot.path, sizeof slot.path, componentName);
            return;
        }
        if (lstrcmpA(slot.path, componentName) == 0) return;
    }
}

void ClearExclusions() {
    for (FolderEntry& slot : g_folders.exclusions) slot.path[0] = 0;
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

// Resources of the type being deployed that the enumeration handed over.
int g_resourcesSeen;

void RecordFile(const char* path, DeployFailure reason, DWORD error, const BYTE* bytes = nullptr, DWORD size = 0,
                const AsideFile* aside = nullptr, BYTE* expanded = nullptr, const char* hash = "") {
    DeployOutcome& out = g_deploy.outcome;
    if (g_deploy.fileDone) g_deploy.fileDone(path, reason, error);
    if (reason == kDeployOk) {
        out.written++;
        if (bytes && out.fileCount < kWrittenFiles) {
            WrittenFile& file = out.files[out.fileCount++];
            CopyText(file.path, sizeof file.path, path);
            file.bytes = bytes;
            file.size = size;
            file.aside = aside ? *aside : AsideFile{};
            file.expanded = expanded;
            CopyText(file.hash, sizeof file.hash, hash);
            return;
        }
        if (expanded) HeapFree(GetProcessHeap(), 0, expanded);
        return;
    }
    if (expanded) HeapFree(GetProcessHeap(), 0, expanded);
    if (out.failed++ == 0) {
        out.firstReason = reason;
        out.firstError = error;
        CopyText(out.firstFailure, sizeof out.firstFailure, path);
    }
}

// The folder followed by the resource name: what the user is told is missing.
void RecordMissingBuild(LPCSTR name, int type) {
    char what[kPathText];
    CopyText(what, sizeof what, g_deploy.targetFolder);
    if (IS_INTRESOURCE(name)) {
        char number[32];
        wsprintfA(number, "#%u (type %d)", (unsigned)(ULONG_PTR)name, type);
        AppendText(what, sizeof what, number);
    } else {
        char formatted[400];
        CopyText(formatted, sizeof formatted, name);
        AppendText(what, sizeof what, FormatPayloadName(formatted));
    }
    RecordFile(what, kDeployBuildMissing, ERROR_RESOURCE_NAME_NOT_FOUND);
}
}  // namespace

bool OpenTargetFolder(int create) {
    CloseTargetFolder(0);
    return OpenHeldFolder(&g_deploy.folder, g_deploy.targetFolder, create);
}

void CloseTargetFolder(int removeIfMade) { CloseHeldFolder(&g_deploy.folder, removeIfMade); }

void DeployPayloadType(int type) {
    g_resourcesSeen = 0;
    // Held for this call only when the caller holds none (a missing folder then fails
    // each file).
    bool heldHere = !g_deploy.folder.handle && OpenTargetFolder(0);
    EnumResourceNamesA(g_deploy.module, MAKEINTRESOURCEA(type), DeployPayloadResource, type);
    if (heldHere) CloseTargetFolder(0);
    if (g_resourcesSeen == 0)
        RecordMissingBuild(type == kPayload64   ? "VELLUCENT2(X64).8BF"
                           : type == kPayload32 ? "VELLUCENT2.8BF"
                                                : MAKEINTRESOURCEA(type),
                           type);
}

BOOL CALLBACK DeployPayloadResource(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
    ++g_resourcesSeen;
    HRSRC info = FindResourceA(module, name, MAKEINTRESOURCEA(param));
    DWORD size = info ? SizeofResource(module, info) : 0;
    HGLOBAL block = size ? LoadResource(module, info) : nullptr;
    const BYTE* bytes = block ? (const BYTE*)LockResource(block) : nullptr;
    if (!bytes) {
        RecordMissingBuild(name, (int)param);
        return FALSE;
    }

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
    DeployFailure result = kDeployPathTooLong;
    DWORD error = ERROR_FILENAME_EXCED_RANGE;
    AsideFile aside = {};
    // A stored build is expanded whole and checked before anything is written: a damaged
    // one is never put in place, not even in part.
    BYTE* expanded = nullptr;
    char hash[kHashText] = "";
    if (g_deploy.compressedBuilds) {
        DWORD expandedSize = 0;
        expanded = ExpandPayload(bytes, size, &expandedSize, hash);
        if (!expanded) {
            RecordFile(path, kDeployDamaged, GetLastError());
            return TRUE;
        }
        bytes = expanded;
        size = expandedSize;
    }
    if (fits && lstrlenA(path) <= kLongestFilePath) {
        // No folder held: it neither exists nor could be opened.
        result = g_deploy.folder.handle ? ReplaceInHeldFolder(g_deploy.folder, formatted, bytes, size, &aside)
                                        : kDeployWriteFailed;
        error = result == kDeployOk ? ERROR_SUCCESS : g_deploy.folder.handle ? GetLastError() : ERROR_PATH_NOT_FOUND;
    }
    RecordFile(path, result, error, bytes, size, &aside, expanded, hash);
    return TRUE;
}
