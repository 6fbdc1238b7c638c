#include "deploy/payload.h"

#include <string.h>

#include "deploy/variant_rule.h"
#include "discovery/candidates.h"
#include "discovery/path_text.h"

DeployState g_deploy;

void DeployState::Reset() {
    targetFolder[0] = 0;
    outcome.Clear();
    ClearExclusions();
}

void DeployOutcome::Clear() {
    written = failed = 0;
    firstReason = kDeployOk;
    firstFailure[0] = 0;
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

void RecordFile(const char* path, DeployFailure reason) {
    DeployOutcome& out = g_deploy.outcome;
    if (reason == kDeployOk) {
        out.written++;
        return;
    }
    if (out.failed++ == 0) {
        out.firstReason = reason;
        CopyText(out.firstFailure, sizeof out.firstFailure, path);
    }
}

// Creates a temporary file of a new name in the folder of path (its file name starts at
// nameStart): "~" and hex digits, no longer than the file name itself, so that it fits
// wherever the plug-in's own path fits. Never opens a file that exists.
HANDLE CreateTemporaryBeside(const char* path, int nameStart, char* temp, int capacity) {
    int digits = lstrlenA(path + nameStart) - 1;
    if (digits > 12) digits = 12;
    if (digits < 0 || nameStart + 1 + digits >= capacity) return INVALID_HANDLE_VALUE;
    unsigned long long seed = ((unsigned long long)GetCurrentProcessId() << 32) ^ GetTickCount() ^ (ULONG_PTR)path;
    for (int attempt = 0; attempt < 32; ++attempt) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        CopyMemory(temp, path, nameStart);
        temp[nameStart] = '~';
        for (int i = 0; i < digits; ++i) temp[nameStart + 1 + i] = "0123456789abcdef"[(seed >> (60 - 4 * i)) & 15];
        temp[nameStart + 1 + digits] = 0;
        HANDLE file = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        // Something of that name is there already (a file or a folder): try another name.
        if (GetFileAttributesA(temp) == INVALID_FILE_ATTRIBUTES) break;
    }
    return INVALID_HANDLE_VALUE;
}

// Writes every byte and checks every count, then the size on disk. WriteFile reports a
// full disk for the very write that does not fit; only the C runtime's buffered writes
// can hide it (Wine's fclose returns 0 after its last flush failed).
bool WriteAllBytes(HANDLE file, const BYTE* bytes, DWORD size) {
    for (DWORD done = 0; done < size;) {
        DWORD chunk = size - done < (1u << 20) ? size - done : (1u << 20);
        DWORD written = 0;
        if (!WriteFile(file, bytes + done, chunk, &written, nullptr) || written != chunk) return false;
        done += written;
    }
    LARGE_INTEGER onDisk;
    return GetFileSizeEx(file, &onDisk) && onDisk.QuadPart == (LONGLONG)size;
}

// Writes the whole block beside the target first, then swaps it in, so that a failed or
// short write never leaves a truncated plug-in behind, destroys a good copy, or leaves a
// temporary file in the user's folder.
DeployFailure WriteFileWhole(const char* path, int nameStart, const BYTE* bytes, DWORD size) {
    if (lstrlenA(path) > kLongestFilePath) return kDeployPathTooLong;
    // A read-only copy stays as it is. Windows refuses to replace it anyway; Wine's
    // MoveFileEx would replace it, so ask first.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return kDeployWriteFailed;
    char temp[kPathText];
    HANDLE file = CreateTemporaryBeside(path, nameStart, temp, sizeof temp);
    if (file == INVALID_HANDLE_VALUE) return kDeployWriteFailed;
    bool ok = WriteAllBytes(file, bytes, size);
    ok = CloseHandle(file) && ok;
    ok = ok && MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileA(temp);
    return ok ? kDeployOk : kDeployWriteFailed;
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
    RecordFile(what, kDeployBuildMissing);
}
}  // namespace

void DeployPayloadType(int type) {
    g_resourcesSeen = 0;
    EnumResourceNamesA(g_deploy.module, MAKEINTRESOURCEA(type), DeployPayloadResource, type);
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
    int nameStart = lstrlenA(g_deploy.targetFolder);
    RecordFile(path, fits ? WriteFileWhole(path, nameStart, bytes, size) : kDeployPathTooLong);
    return TRUE;
}
