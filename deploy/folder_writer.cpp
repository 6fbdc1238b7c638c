#include "deploy/folder_writer.h"

#include <winternl.h>
#include <ntsecapi.h>

#include "deploy/file_hash.h"
#include "discovery/path_text.h"

namespace {

bool SystemRandom(void* bytes, ULONG count) {
    return RtlGenRandom(bytes, count) != FALSE;
}

// The native calls that take a folder handle as the root of a relative name. ntdll is in
// every process; looked up, not imported, so that the import table stays the system's
// four DLLs and the C runtime.
struct NativeFileCalls {
    decltype(&NtCreateFile) createFile;
    decltype(&NtSetInformationFile) setInformation;
    ULONG(WINAPI* toWin32)(NTSTATUS);
    NTSTATUS(NTAPI* queryDirectory)
    (HANDLE,
     HANDLE,
     PVOID,
     PVOID,
     PIO_STATUS_BLOCK,
     PVOID,
     ULONG,
     FILE_INFORMATION_CLASS,
     BOOLEAN,
     PUNICODE_STRING,
     BOOLEAN);
    bool Load() {
        if (createFile && setInformation && toWin32 && queryDirectory) return true;
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        if (!ntdll) return false;
        createFile = (decltype(&NtCreateFile))(void*)GetProcAddress(ntdll, "NtCreateFile");
        setInformation =
            (decltype(&NtSetInformationFile))(void*)GetProcAddress(ntdll, "NtSetInformationFile");
        toWin32 = (ULONG(WINAPI*)(NTSTATUS))(void*)GetProcAddress(ntdll, "RtlNtStatusToDosError");
        queryDirectory = (decltype(queryDirectory))(void*)GetProcAddress(ntdll, "NtQueryDirectoryFile");
        return createFile && setInformation && toWin32 && queryDirectory;
    }
} g_native;

// Whether the native call succeeded; a failure's status becomes the thread's last error.
bool Succeeded(NTSTATUS status) {
    if (status >= 0) return true;
    SetLastError(g_native.toWin32(status));
    return false;
}

constexpr NTSTATUS kNameCollision = (NTSTATUS)0xC0000035L;  // STATUS_OBJECT_NAME_COLLISION
constexpr ULONG kFileOpen = 1;                              // FILE_OPEN
constexpr int kNameChars = 64;                              // a temporary or payload name, wide

// Copies a name or path whole: its length with the NUL, or 0 when it does not fit.
int CopiedLength(WCHAR* dest, int capacity, const wchar_t* src) {
    return CopyText(dest, capacity, src) ? lstrlenW(dest) + 1 : 0;
}

// A name relative to a folder's handle (one level: no backslash in it), for the native calls.
struct RelativeName {
    WCHAR text[MAX_PATH];
    UNICODE_STRING string;
    OBJECT_ATTRIBUTES attributes;
    bool Set(HANDLE root, const wchar_t* name) {
        int length = CopiedLength(text, MAX_PATH, name);
        if (length <= 1) return false;
        string.Buffer = text;
        string.Length = (USHORT)((length - 1) * sizeof(WCHAR));
        string.MaximumLength = (USHORT)(length * sizeof(WCHAR));
        InitializeObjectAttributes(&attributes, &string, OBJ_CASE_INSENSITIVE, root, nullptr);
        return true;
    }
};

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens or creates (disposition FILE_OPEN or FILE_CREATE) the entry of that name in the
// folder, relative to its handle. Returns the native status; a failure's is also the
// thread's last error.
NTSTATUS OpenRelative(HANDLE folder,
                      const wchar_t* name,
                      ACCESS_MASK access,
                      ULONG share,
                      ULONG disposition,
                      ULONG options,
                      HANDLE* out) {
    *out = nullptr;
    RelativeName relative;
    if (!relative.Set(folder, name)) {
        SetLastError(ERROR_INVALID_NAME);
        return (NTSTATUS)0xC0000033L;  // STATUS_OBJECT_NAME_INVALID
    }
    IO_STATUS_BLOCK io = {};
    NTSTATUS status = g_native.createFile(out, access | SYNCHRONIZE, &relative.attributes, &io, nullptr,
                                          FILE_ATTRIBUTE_NORMAL, share, disposition,
                                          options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (!Succeeded(status)) *out = nullptr;
    return status;
}

// Creates the temporary file in the folder under a fresh random name; never opens a file
// that exists (the create is exclusive, and a name that is taken draws another).
HANDLE CreateTemporaryIn(HANDLE folder, int digits, wchar_t* name, int capacity) {
    for (int attempt = 0; attempt < 32; ++attempt) {
        if (!DrawTemporaryName(name, capacity, digits)) {
            SetLastError(ERROR_GEN_FAILURE);
            return INVALID_HANDLE_VALUE;
        }
        HANDLE file;
        NTSTATUS status = OpenRelative(folder, name, GENERIC_WRITE | DELETE, 0, FILE_CREATE,
                                       FILE_NON_DIRECTORY_FILE, &file);
        if (file) return file;
        if (status != kNameCollision) break;
    }
    return INVALID_HANDLE_VALUE;
}

// Writes every byte and checks every count, then the size on disk, then flushes, so that
// the data is on the disk before the rename that makes it the plug-in (a rename can reach
// the disk before the data, leaving a file of the right size full of zeros after a power
// cut). WriteFile reports a full disk for the very write that does not fit.
bool WriteDurably(HANDLE file, const BYTE* bytes, DWORD size) {
    for (DWORD done = 0; done < size;) {
        DWORD chunk = size - done < (1u << 20) ? size - done : (1u << 20);
        DWORD written = 0;
        if (!WriteFile(file, bytes + done, chunk, &written, nullptr) || written != chunk) return false;
        done += written;
    }
    LARGE_INTEGER onDisk;
    if (!GetFileSizeEx(file, &onDisk) || onDisk.QuadPart != (LONGLONG)size) return false;
    return FlushFileBuffers(file) != FALSE;
}

// Whether the open file is the entry of that name directly in the folder whose final path
// was taken when it was opened.
bool LiesIn(const HeldFolder& folder, HANDLE file, const wchar_t* name) {
    WCHAR actual[MAX_PATH * 2 + kNameChars];
    DWORD length = GetFinalPathNameByHandleW(file, actual, MAX_PATH * 2 + kNameChars, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= (DWORD)(MAX_PATH * 2 + kNameChars)) return false;
    WCHAR expected[MAX_PATH * 2 + kNameChars];
    int folderLength = lstrlenW(folder.finalPath);
    if (folderLength + 1 + kNameChars >= MAX_PATH * 2 + kNameChars) return false;
    lstrcpyW(expected, folder.finalPath);
    if (folderLength == 0 || expected[folderLength - 1] != L'\\') expected[folderLength++] = L'\\';
    if (!CopiedLength(expected + folderLength, kNameChars, name)) return false;
    return lstrcmpiW(actual, expected) == 0;
}

// Puts the file in place under the name, relative to the folder handle, over an old file.
bool RenameInFolder(HANDLE file, HANDLE folder, const wchar_t* name, BOOLEAN replace = TRUE) {
    union {
        FILE_RENAME_INFO info;
        BYTE room[sizeof(FILE_RENAME_INFO) + kNameChars * sizeof(WCHAR)];
    } request = {};
    int length = CopiedLength(request.info.FileName, kNameChars, name);
    if (length <= 1) return false;
    request.info.ReplaceIfExists = replace;
    request.info.RootDirectory = folder;
    request.info.FileNameLength = (DWORD)((length - 1) * sizeof(WCHAR));
    IO_STATUS_BLOCK io = {};
    return Succeeded(g_native.setInformation(file, &io, &request, sizeof request, FileRenameInformation));
}

// Marks the open file or folder for deletion when its last handle closes (a folder only
// while it is empty). Returns whether that was accepted.
bool DeleteThroughHandle(HANDLE handle) {
    FILE_DISPOSITION_INFO dispose = {TRUE};
    return SetFileInformationByHandle(handle, FileDispositionInfo, &dispose, sizeof dispose) != FALSE;
}

// Deletes the file through its own handle, then closes it: whatever lies at its former
// path by then is never touched. The thread's last error stays what the failure set.
void DiscardThroughHandle(HANDLE file) {
    DWORD error = GetLastError();
    DeleteThroughHandle(file);
    CloseHandle(file);
    SetLastError(error);
}

// Attributes of the entry of that name in the folder, read relative to its handle;
// INVALID_FILE_ATTRIBUTES when there is none.
DWORD AttributesIn(HANDLE folder, const wchar_t* name) {
    HANDLE entry;
    OpenRelative(folder, name, FILE_READ_ATTRIBUTES, kShareAll, kFileOpen, FILE_OPEN_REPARSE_POINT, &entry);
    if (!entry) return INVALID_FILE_ATTRIBUTES;
    BY_HANDLE_FILE_INFORMATION info;
    DWORD attributes =
        GetFileInformationByHandle(entry, &info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
    CloseHandle(entry);
    return attributes;
}

// Opens the entry of that name in the folder, relative to its handle, as a file (never a
// folder), not following a reparse point. Null when it cannot be opened; the last error says
// why (ERROR_FILE_NOT_FOUND: there is none).
HANDLE OpenIn(HANDLE folder, const wchar_t* name, ACCESS_MASK access, ULONG share) {
    HANDLE file;
    OpenRelative(folder, name, access, share, kFileOpen, FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT,
                 &file);
    return file;
}

// Renames the open file aside in its folder to a fresh random name that no editor loads
// (no ".8bf" ending). Returns false (nothing renamed) when it cannot be renamed.
bool RenameAside(HANDLE file, const HeldFolder& folder, int digits, wchar_t* asideName, int capacity) {
    // A name that is taken draws another.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!DrawTemporaryName(asideName, capacity, digits)) return false;
        if (RenameInFolder(file, folder.handle, asideName, FALSE)) return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    asideName[0] = 0;
    return false;
}

// Has the open file deleted at the next restart, by the final path its handle resolves to
// now (the name it went aside under).
void DeleteAtRestart(HANDLE file) {
    WCHAR finalPath[MAX_PATH * 2 + kNameChars];
    DWORD length =
        GetFinalPathNameByHandleW(file, finalPath, MAX_PATH * 2 + kNameChars, FILE_NAME_NORMALIZED);
    if (length && length < (DWORD)(MAX_PATH * 2 + kNameChars))
        MoveFileExW(finalPath, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

// The replace of fileName by the file was refused (the last error says why). An editor that
// has the old plug-in loaded holds it so that it cannot be replaced, but, sharing its
// deletion, lets it be renamed: it goes aside (asideName), the new one takes its place, and
// the old one goes at the next restart. Returns whether the new file is in place; *inUse
// tells a held file from anything else (a folder of that name). The last error stays why.
bool PlaceOverLoadedFile(const HeldFolder& folder,
                         HANDLE file,
                         const wchar_t* fileName,
                         AsideFile* aside,
                         bool* inUse) {
    DWORD error = GetLastError();
    *aside = {};
    bool refused = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    // Read too where the holder shares reading (a loaded module does): the copy aside is
    // recorded with its size and hash, so that a later run deletes only that file.
    HANDLE old = refused ? OpenIn(folder.handle, fileName, DELETE | GENERIC_READ, kShareAll) : nullptr;
    bool readable = old != nullptr;
    if (!old && refused) old = OpenIn(folder.handle, fileName, DELETE, kShareAll);
    // Held without sharing its deletion: in use.
    *inUse = old || GetLastError() == ERROR_SHARING_VIOLATION;
    bool placed = false;
    if (old && readable && !HashOpenFile(old, aside->hash, &aside->size)) aside->hash[0] = 0;
    if (old && RenameAside(old, folder, lstrlenW(fileName) - 1, aside->name, CountOf(aside->name))) {
        placed = RenameInFolder(file, folder.handle, fileName);
        if (placed) {
            DeleteAtRestart(old);
        } else {
            // Put back as it was when the new one still cannot take its place; nothing is
            // left for the restart to delete.
            error = GetLastError();
            RenameInFolder(old, folder.handle, fileName, FALSE);
            *aside = {};
        }
    }
    if (old) CloseHandle(old);
    SetLastError(error);
    return placed;
}

// Whether a reparse point of that tag stands for another place (a junction, a symbolic
// link, a mount point: a name surrogate), or is of a kind not told (tag 0). A cloud file's
// placeholder or a deduplicated file is the file itself.
bool LinkTag(ULONG tag) {
    return tag == 0 || IsReparseTagNameSurrogate(tag);
}

// Whether the open file or folder is itself a link (a reparse point that stands for another
// place).
bool IsLink(HANDLE handle, DWORD attributes) {
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    return !GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) ||
           LinkTag(tag.ReparseTag);
}

// Whether the entry of that name in the open folder, as the folder lists it, is no link and
// is the open object (by file index): the folder's own word on what lies under the name,
// which no link resolved on the way can change. Wine, for one, follows a Unix symbolic link
// even when asked to open the link itself; it lists a link to a folder as a reparse point, a
// link to a file as the file it leads to. The listing is read through a handle of its own:
// a folder's handle keeps the first name it was asked to list.
bool ListedAs(HANDLE folder, const wchar_t* name, HANDLE object) {
    for (const wchar_t* c = name; *c; ++c)
        if (*c == L'*' || *c == L'?' || *c == L'<' || *c == L'>' || *c == L'"') return false;  // a pattern
    RelativeName relative;
    BY_HANDLE_FILE_INFORMATION info;
    if (!relative.Set(folder, name) || !GetFileInformationByHandle(object, &info)) return false;
    union {
        FILE_ID_BOTH_DIR_INFORMATION entry;
        BYTE room[sizeof(FILE_ID_BOTH_DIR_INFORMATION) + MAX_PATH * sizeof(WCHAR)];
    } listed;
    HANDLE listing =
        ReOpenFile(folder, FILE_LIST_DIRECTORY | SYNCHRONIZE, kShareAll, FILE_FLAG_BACKUP_SEMANTICS);
    if (listing == INVALID_HANDLE_VALUE) return false;
    IO_STATUS_BLOCK io = {};
    NTSTATUS status = g_native.queryDirectory(listing, nullptr, nullptr, nullptr, &io, &listed, sizeof listed,
                                              FileIdBothDirectoryInformation, TRUE, &relative.string, TRUE);
    CloseHandle(listing);
    if (!Succeeded(status)) return false;
    ULONGLONG index = ((ULONGLONG)info.nFileIndexHigh << 32) | info.nFileIndexLow;
    // For a reparse point the listing gives its tag where extended attributes' size would be.
    if (((listed.entry.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && LinkTag(listed.entry.EaSize)) ||
        (ULONGLONG)listed.entry.FileId.QuadPart != index)
        return false;
    // And it resolves to the folder's own place under the name listed (its long name, what
    // ever form the path gave): a file system that follows a link and lists it as what it
    // leads to still names the other place here.
    DWORD nameLength = listed.entry.FileNameLength / sizeof(WCHAR);
    WCHAR expected[MAX_PATH * 2 + MAX_PATH], actual[MAX_PATH * 2 + MAX_PATH];
    DWORD length = GetFinalPathNameByHandleW(folder, expected, MAX_PATH * 2, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= MAX_PATH * 2 || nameLength == 0 || nameLength >= MAX_PATH) return false;
    if (expected[length - 1] != L'\\') expected[length++] = L'\\';
    CopyMemory(expected + length, listed.entry.FileName, nameLength * sizeof(WCHAR));
    expected[length + nameLength] = 0;
    DWORD got = GetFinalPathNameByHandleW(object, actual, CountOf(actual), FILE_NAME_NORMALIZED);
    if (got == 0 || got >= (DWORD)CountOf(actual)) return false;
    // A folder that is itself a drive's root names no place under its parent: Wine makes a
    // drive letter for a folder of another disk a disk of its own. Its listing and identity
    // above hold it.
    if (actual[got - 1] == L'\\') return true;
    return CompareStringOrdinal(actual, -1, expected, -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

WriterState g_writer = {SystemRandom, nullptr};

void WriterState::Reset() {
    randomSource = SystemRandom;
    beforeReplace = nullptr;
}

bool DrawTemporaryName(wchar_t* name, int capacity, int digits) {
    if (digits > kTemporaryDigits) digits = kTemporaryDigits;
    if (digits < 1 || capacity < digits + 2) return false;
    BYTE random[kTemporaryDigits];
    if (!g_writer.randomSource || !g_writer.randomSource(random, (ULONG)digits)) return false;
    name[0] = '~';
    for (int i = 0; i < digits; ++i)
        name[1 + i] = "0123456789abcdef"[random[i] & 15];
    name[1 + digits] = 0;
    return true;
}

bool OpenHeldFolder(HeldFolder* folder, const wchar_t* path, int create) {
    folder->handle = nullptr;
    folder->made = 0;
    folder->finalPath[0] = 0;
    if (!g_native.Load()) return false;
    DWORD access = FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    // No delete sharing: while the install holds the folder, nobody can rename or remove it
    // to put a junction in its place.
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE handle =
        CreateFileW(path, access, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        if (!create || !CreateDirectoryW(path, nullptr)) return false;
        // Opened at once with the right to delete it again, and not through a reparse
        // point: a junction put there in the moment since it was made is refused.
        handle = CreateFileW(path, access | DELETE, share, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return false;
        folder->made = 1;
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool plain = GetFileInformationByHandle(handle, &info) &&
                 (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                 !(folder->made && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT));
    DWORD length =
        plain ? GetFinalPathNameByHandleW(handle, folder->finalPath, MAX_PATH * 2, FILE_NAME_NORMALIZED) : 0;
    if (length == 0 || length >= MAX_PATH * 2) {
        CloseHandle(handle);
        folder->made = 0;
        folder->finalPath[0] = 0;
        SetLastError(plain ? ERROR_FILENAME_EXCED_RANGE : ERROR_DIRECTORY);  // not a plain folder
        return false;
    }
    folder->handle = handle;
    return true;
}

void CloseHeldFolder(HeldFolder* folder, int removeIfMade) {
    if (!folder->handle) return;
    if (removeIfMade && folder->made) DeleteThroughHandle(folder->handle);
    CloseHandle(folder->handle);
    folder->handle = nullptr;
    folder->made = 0;
}

DeployFailure ReplaceInHeldFolder(const HeldFolder& folder,
                                  const wchar_t* fileName,
                                  const BYTE* bytes,
                                  DWORD size,
                                  AsideFile* aside) {
    *aside = {};
    int nameLength = lstrlenW(fileName);
    if (!folder.handle || !g_native.Load() || nameLength >= kNameChars) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kDeployWriteFailed;
    }
    // A read-only copy stays as it is. Windows refuses to replace it anyway; Wine's rename
    // would replace it, so ask first.
    DWORD attributes = AttributesIn(folder.handle, fileName);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            SetLastError(ERROR_ACCESS_DENIED);  // what Windows says when a file would replace a folder
            return kDeployWriteFailed;
        }
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            SetLastError(ERROR_FILE_READ_ONLY);
            return kDeployReadOnly;
        }
    }
    // No longer than the file's own name, so it fits wherever the plug-in's path fits.
    wchar_t temporary[kTemporaryDigits + 2];
    HANDLE file = CreateTemporaryIn(folder.handle, nameLength - 1, temporary, CountOf(temporary));
    if (file == INVALID_HANDLE_VALUE) return kDeployWriteFailed;
    if (!WriteDurably(file, bytes, size)) {
        DiscardThroughHandle(file);
        return kDeployWriteFailed;
    }
    if (g_writer.beforeReplace) g_writer.beforeReplace(temporary);
    if (!LiesIn(folder, file, temporary)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        DiscardThroughHandle(file);
        return kDeployFolderMoved;
    }
    bool inUse = false;
    if (!RenameInFolder(file, folder.handle, fileName) &&
        !PlaceOverLoadedFile(folder, file, fileName, aside, &inUse)) {
        DiscardThroughHandle(file);
        return inUse ? kDeployInUse : kDeployWriteFailed;
    }
    CloseHandle(file);
    return kDeployOk;
}

RemoveResult RemoveFromHeldFolder(const HeldFolder& folder,
                                  const wchar_t* fileName,
                                  ULONGLONG expectedSize,
                                  const wchar_t* expectedHash,
                                  AsideFile* aside) {
    if (aside) *aside = {};
    if (!folder.handle || !g_native.Load()) return kRemoveFailed;
    // Not shared: nobody else has it open, so it can go now.
    HANDLE file = OpenIn(folder.handle, fileName, GENERIC_READ | DELETE, 0);
    bool shared = false;
    if (!file && GetLastError() == ERROR_SHARING_VIOLATION) {
        file = OpenIn(folder.handle, fileName, GENERIC_READ | DELETE, kShareAll);
        shared = file != nullptr;
        if (!file && GetLastError() == ERROR_SHARING_VIOLATION) return kRemoveInUse;
    }
    if (!file) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kRemoveGone : kRemoveFailed;
    }
    wchar_t hash[kHashText];
    ULONGLONG size = 0;
    bool same = HashOpenFile(file, hash, &size) && size == expectedSize && lstrcmpiW(hash, expectedHash) == 0;
    RemoveResult result = kRemoveChanged;
    if (same) {
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
            SetLastError(ERROR_FILE_READ_ONLY);
            result = kRemoveFailed;
        } else if (!shared) {
            result = DeleteThroughHandle(file) ? kRemoved : kRemoveFailed;
        } else if (aside &&
                   RenameAside(file, folder, lstrlenW(fileName) - 1, aside->name, CountOf(aside->name))) {
            DeleteAtRestart(file);
            aside->size = size;
            CopyText(aside->hash, CountOf(aside->hash), hash);
            result = kRemovedAtRestart;
        } else {
            SetLastError(ERROR_SHARING_VIOLATION);
            result = kRemoveInUse;
        }
    }
    DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return result;
}

bool DeleteFreeFileInHeldFolder(const HeldFolder& folder, const wchar_t* fileName) {
    if (!folder.handle || !g_native.Load()) return false;
    HANDLE file = OpenIn(folder.handle, fileName, DELETE, 0);
    if (!file) return GetLastError() == ERROR_FILE_NOT_FOUND;
    bool deleted = DeleteThroughHandle(file);
    CloseHandle(file);
    return deleted;
}

bool RenameAsideForRestart(const HeldFolder& folder, HANDLE file, wchar_t* asideName, int capacity) {
    if (!folder.handle || !g_native.Load() ||
        !RenameAside(file, folder, kTemporaryDigits, asideName, capacity))
        return false;
    DeleteAtRestart(file);
    return true;
}

bool SameFile(HANDLE one, HANDLE other) {
    BY_HANDLE_FILE_INFORMATION a, b;
    return GetFileInformationByHandle(one, &a) && GetFileInformationByHandle(other, &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

bool HandleIsAt(HANDLE object, const wchar_t* path) {
    WCHAR full[MAX_PATH * 2];
    DWORD length = GetFullPathNameW(path, MAX_PATH * 2, full, nullptr);
    if (!g_native.Load() || length == 0 || length >= MAX_PATH * 2) return false;
    // The root as the path names it: a drive ("C:\", a substituted or mapped letter too) or
    // a share ("\\server\share\"); the levels below it are walked one by one.
    int rootEnd = 0;
    if (full[0] && full[1] == L':' && full[2] == L'\\') {
        rootEnd = 3;
    } else if (full[0] == L'\\' && full[1] == L'\\' && full[2] != L'?' && full[2] != L'.') {
        int separators = 0;
        for (rootEnd = 2; full[rootEnd] && separators < 2; ++rootEnd)
            if (full[rootEnd] == L'\\') ++separators;
        if (separators < 2) {
            if (length + 1 >= MAX_PATH * 2) return false;
            full[length++] = L'\\';
            full[length] = 0;
            rootEnd = (int)length;
        }
    } else {
        return false;  // a device path: never a plain file or folder
    }
    WCHAR root[MAX_PATH * 2];
    lstrcpynW(root, full, rootEnd + 1);
    HANDLE level = CreateFileW(root, FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY, kShareAll, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (level == INVALID_HANDLE_VALUE) return false;
    for (WCHAR* part = full + rootEnd; *part && level;) {
        WCHAR* end = part;
        while (*end && *end != L'\\')
            ++end;
        bool last = !*end;
        *end = 0;
        if (*part) {
            HANDLE next;
            OpenRelative(level, part, FILE_READ_ATTRIBUTES | (last ? 0 : FILE_LIST_DIRECTORY), kShareAll,
                         kFileOpen, FILE_OPEN_REPARSE_POINT, &next);
            BY_HANDLE_FILE_INFORMATION info;
            if (next && (!GetFileInformationByHandle(next, &info) || IsLink(next, info.dwFileAttributes) ||
                         !ListedAs(level, part, next))) {
                CloseHandle(next);
                next = nullptr;
            }
            CloseHandle(level);
            level = next;
        }
        part = last ? end : end + 1;
    }
    if (!level) {
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return false;
    }
    bool same = SameFile(level, object);
    CloseHandle(level);
    return same;
}

HANDLE HoldLockInHeldFolder(const HeldFolder& folder, const wchar_t* name) {
    if (!folder.handle || !g_native.Load()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE lock;
    OpenRelative(folder.handle, name, GENERIC_READ | GENERIC_WRITE | DELETE, 0, FILE_OPEN_IF,
                 FILE_NON_DIRECTORY_FILE | FILE_DELETE_ON_CLOSE | FILE_OPEN_REPARSE_POINT, &lock);
    return lock;
}

HANDLE OpenOrMakeInHeldFolder(const HeldFolder& folder,
                              const wchar_t* name,
                              ACCESS_MASK access,
                              ULONG share,
                              bool* made) {
    *made = false;
    if (!folder.handle || !g_native.Load()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE file = OpenIn(folder.handle, name, access, share);
    if (file && !ListedAs(folder.handle, name, file)) {
        CloseHandle(file);
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return nullptr;
    }
    if (file || GetLastError() != ERROR_FILE_NOT_FOUND) return file;
    // Made new, exclusively, with the right to take it away again.
    OpenRelative(folder.handle, name, access | DELETE, share, FILE_CREATE,
                 FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, &file);
    *made = file != nullptr;
    return file;
}

void DeleteAndClose(HANDLE file) {
    DiscardThroughHandle(file);
}

bool RemoveEmptyFolder(const wchar_t* path, const WCHAR* finalPath) {
    HANDLE handle =
        CreateFileW(path, DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
    BY_HANDLE_FILE_INFORMATION info;
    WCHAR actual[MAX_PATH * 2];
    bool same =
        !finalPath || (GetFinalPathNameByHandleW(handle, actual, MAX_PATH * 2, FILE_NAME_NORMALIZED) - 1 <
                           MAX_PATH * 2 - 1 &&
                       lstrcmpiW(actual, finalPath) == 0);
    bool removed = same && GetFileInformationByHandle(handle, &info) &&
                   (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                   !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && DeleteThroughHandle(handle);
    CloseHandle(handle);
    return removed;
}
