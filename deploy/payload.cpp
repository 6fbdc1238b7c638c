/*
 * Deploys the payload resources of g_deploy.module. DeployPayloadType enumerates one resource
 * type, and DeployPayloadResource handles each resource: it skips excluded components, writes
 * preset blobs as HKEY_CURRENT_USER values, and writes plug-in builds into the held target folder,
 * expanding and hash-checking them first when compressedBuilds is set. Every result passes through
 * RecordFile into g_deploy.outcome, and Reset empties this shared state.
 */
#include "deploy/payload.h"

#include <string.h>

#include "deploy/payload_archive.h"
#include "deploy/variant_rule.h"
#include "discovery/candidates.h"
#include "discovery/path_text.h"

DeployState g_deploy;

// The held folder is let go before its text is emptied, and Clear frees the expanded builds the
// outcome owns.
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

// Slots fill from the front, so the first empty slot ends the scan and takes the name. A name
// already found in an earlier slot returns unchanged, and when every slot is taken the name is
// dropped.
void AddExclusion(const wchar_t* componentName) {
    for (FolderEntry& slot : g_folders.exclusions) {
        if (!slot.path[0]) {
            CopyText(slot.path, CountOf(slot.path), componentName);
            return;
        }
        if (lstrcmpW(slot.path, componentName) == 0) return;
    }
}

void ClearExclusions() {
    for (FolderEntry& slot : g_folders.exclusions) slot.path[0] = 0;
}

void WriteUserRegValue(const wchar_t* keyPath, const wchar_t* valueName, DWORD size, const void* bytes, int isText) {
    HKEY key;
    DWORD disposition;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, (LPWSTR)L"", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, &disposition) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, valueName, 0, isText ? REG_SZ : REG_BINARY, (const BYTE*)bytes, size);
    RegCloseKey(key);
}

namespace {
struct PresetKind {
    const wchar_t* marker;
    const wchar_t* key;
    const wchar_t* prefix;
    int count;
    int bytesPerValue;
};

const PresetKind kPresetKinds[] = {
    {L"PresetsSketchesbin", L"Software\\Quillane\\Pencilore", L"Portrait", 12, 64},
    {L"PresetsBouquetsbin", L"Software\\Quillane\\Weftwise", L"Bouquet", 16, 128},
    {L"PresetsPatternsbin", L"Software\\Quillane\\Weftwise", L"Patterns", 12, 128},
};

// Matches an excluded name anywhere inside the formatted file name. The scan stops at the first
// empty slot, which works because AddExclusion fills from the front.
bool IsExcluded(const wchar_t* name) {
    for (const FolderEntry& slot : g_folders.exclusions) {
        if (!slot.path[0]) break;
        if (wcsstr(name, slot.path)) return true;
    }
    return false;
}

// Only values that lie wholly inside the resource are written.
void WritePresetValues(const PresetKind& kind, const BYTE* bytes, DWORD size) {
    for (int k = 1; k <= kind.count; ++k) {
        DWORD offset = (DWORD)(k - 1) * kind.bytesPerValue;
        // Example: 12 values of 64 bytes need 768 bytes, so a 700-byte resource yields values 1 to
        // 10, since the 11th would end at 704.
        if (offset + kind.bytesPerValue > size) break;
        wchar_t valueName[32];
        wsprintfW(valueName, L"%s%0.2i", kind.prefix, k);
        WriteUserRegValue(kind.key, valueName, kind.bytesPerValue, bytes + offset, 0);
    }
}

// Resources of the type being deployed that the enumeration handed over.
int g_resourcesSeen;

// Every file ends here, and fileDone is told first. A success is counted and kept while room
// remains; a failure is counted, and only the first one's reason, error and path are kept. The
// expanded buffer is either stored for Clear to free or freed here.
void RecordFile(const wchar_t* path, DeployFailure reason, DWORD error, const BYTE* bytes = nullptr, DWORD size = 0,
                const AsideFile* aside = nullptr, BYTE* expanded = nullptr, const wchar_t* hash = L"") {
    DeployOutcome& out = g_deploy.outcome;
    if (g_deploy.fileDone) g_deploy.fileDone(path, reason, error);
    if (reason == kDeployOk) {
        out.written++;
        if (bytes && out.fileCount < kWrittenFiles) {
            WrittenFile& file = out.files[out.fileCount++];
            CopyText(file.path, CountOf(file.path), path);
            file.bytes = bytes;
            file.size = size;
            file.aside = aside ? *aside : AsideFile{};
            file.expanded = expanded;
            CopyText(file.hash, CountOf(file.hash), hash);
            return;
        }
        if (expanded) HeapFree(GetProcessHeap(), 0, expanded);
        return;
    }
    if (expanded) HeapFree(GetProcessHeap(), 0, expanded);
    if (out.failed++ == 0) {
        out.firstReason = reason;
        out.firstError = error;
        CopyText(out.firstFailure, CountOf(out.firstFailure), path);
    }
}

// The folder followed by the resource name: what the user is told is missing.
void RecordMissingBuild(LPCWSTR name, int type) {
    wchar_t what[kPathText];
    CopyText(what, CountOf(what), g_deploy.targetFolder);
    // Numeric ids have no name to format, so the id and type are shown, e.g. the folder followed
    // by #7 (type 3000).
    if (IS_INTRESOURCE(name)) {
        wchar_t number[32];
        wsprintfW(number, L"#%u (type %d)", (unsigned)(ULONG_PTR)name, type);
        AppendText(what, CountOf(what), number);
    } else {
        wchar_t formatted[400];
        CopyText(formatted, CountOf(formatted), name);
        AppendText(what, CountOf(what), FormatPayloadName(formatted));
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
    // Counted by the callback; zero after the enumeration means the module holds no resource of
    // this type.
    g_resourcesSeen = 0;
    // Held for this call only when the caller holds none (a missing folder then fails
    // each file).
    bool heldHere = !g_deploy.folder.handle && OpenTargetFolder(0);
    EnumResourceNamesW(g_deploy.module, MAKEINTRESOURCEW(type), DeployPayloadResource, type);
    if (heldHere) CloseTargetFolder(0);
    // For the two build types, the missing build is named by its resource name, formatted into the
    // expected file name; any other type is shown by number.
    if (g_resourcesSeen == 0)
        RecordMissingBuild(type == kPayload64   ? L"VELLUCENT2(X64).8BF"
                           : type == kPayload32 ? L"VELLUCENT2.8BF"
                                                : MAKEINTRESOURCEW(type),
                           type);
}

BOOL CALLBACK DeployPayloadResource(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) {
    ++g_resourcesSeen;
    HRSRC info = FindResourceW(module, name, MAKEINTRESOURCEW(param));
    DWORD size = info ? SizeofResource(module, info) : 0;
    HGLOBAL block = size ? LoadResource(module, info) : nullptr;
    const BYTE* bytes = block ? (const BYTE*)LockResource(block) : nullptr;
    // Returning FALSE here ends the enumeration, so resources after a broken one are not deployed.
    if (!bytes) {
        RecordMissingBuild(name, (int)param);
        return FALSE;
    }

    // Names come from the enumeration; numeric ids carry no file name and are skipped.
    if (IS_INTRESOURCE(name)) return TRUE;
    wchar_t formatted[400];
    CopyText(formatted, CountOf(formatted), name);
    FormatPayloadName(formatted);
    wchar_t path[kPathText];
    // fits is false when the folder and name overflow the buffer, and such a path keeps the
    // kDeployPathTooLong result set below.
    bool fits = CopyText(path, CountOf(path), g_deploy.targetFolder) && AppendText(path, CountOf(path), formatted);

    // Excluded components and preset blobs are handled before any expansion, so neither is ever
    // expanded or written as a file.
    if (IsExcluded(formatted)) return TRUE;
    for (const PresetKind& kind : kPresetKinds) {
        if (wcsstr(formatted, kind.marker)) {
            WritePresetValues(kind, bytes, size);
            return TRUE;
        }
    }
    // These defaults stand when the path does not fit or is longer than kLongestFilePath, for
    // example a 250-character folder with a 12-character name (262).
    DeployFailure result = kDeployPathTooLong;
    DWORD error = ERROR_FILENAME_EXCED_RANGE;
    AsideFile aside = {};
    // A stored build is expanded whole and checked before anything is written: a damaged
    // one is never put in place, not even in part.
    BYTE* expanded = nullptr;
    wchar_t hash[kHashText] = L"";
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
    if (fits && lstrlenW(path) <= kLongestFilePath) {
        // No folder held: it neither exists nor could be opened.
        result = g_deploy.folder.handle ? ReplaceInHeldFolder(g_deploy.folder, formatted, bytes, size, &aside)
                                        : kDeployWriteFailed;
        // GetLastError is read right after the write, so it still holds the write's error; without
        // a held folder the error is ERROR_PATH_NOT_FOUND.
        error = result == kDeployOk ? ERROR_SUCCESS : g_deploy.folder.handle ? GetLastError() : ERROR_PATH_NOT_FOUND;
    }
    RecordFile(path, result, error, bytes, size, &aside, expanded, hash);
    return TRUE;
}
