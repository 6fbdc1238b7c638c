#include "install/product_folder.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include "deploy/system_library.h"
#include "discovery/path_text.h"
#include "install/trusted_security.h"

namespace {

// The owner and DACL of an open file or folder (LocalFree'd by the caller); null when they
// cannot be read.
PSECURITY_DESCRIPTOR SecurityOf(HANDLE handle) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD status =
        GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                        nullptr, nullptr, nullptr, nullptr, &descriptor);
    if (status != ERROR_SUCCESS) {
        SetLastError(status);
        return nullptr;
    }
    return descriptor;
}

// Opens a folder itself, never what a reparse point at its place leads to, sharing no
// deletion: while it is open nobody can rename or remove it.
HANDLE OpenLevel(const wchar_t* path) {
    return CreateFileW(path, READ_CONTROL | FILE_READ_ATTRIBUTES | FILE_TRAVERSE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Whether the open level is a plain folder that only the trusted may change; the last error
// says why not.
bool SafeLevel(HANDLE level, const TrustedSids& trusted) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(level, &info)) return false;
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_DIRECTORY);
        return false;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return false;
    }
    PSECURITY_DESCRIPTOR descriptor = SecurityOf(level);
    if (!descriptor) return false;
    bool safe = OnlyTrustedMayChange(descriptor, kFolderChanges, &trusted);
    LocalFree(descriptor);
    if (!safe) SetLastError(ERROR_INVALID_OWNER);
    return safe;
}

}  // namespace

bool ProductFolderPath(wchar_t* path, int capacity, bool vendorOnly) {
    wchar_t programFiles[MAX_PATH] = L"";
    auto folderPath =
        SystemProc<HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR)>(L"shell32.dll", "SHGetFolderPathW");
    if (!folderPath || folderPath(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, programFiles) != S_OK)
        return false;
    if (!CopyText(path, capacity, programFiles) || !EnsureTrailingBackslash(path, capacity) ||
        !AppendText(path, capacity, L"" VENDOR_COMPANY "\\"))
        return false;
    return vendorOnly || AppendText(path, capacity, L"" PRODUCT_NAME "\\");
}

bool ProgramFilesChangers(TrustedSids* trusted) {
    wchar_t programFiles[MAX_PATH];
    if (!ProductFolderPath(programFiles, CountOf(programFiles), true)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    CutAfterLast(programFiles, '\\');  // the Program Files folder itself
    HANDLE root = OpenLevel(programFiles);
    if (root == INVALID_HANDLE_VALUE) return false;
    PSECURITY_DESCRIPTOR rootSecurity = SecurityOf(root);
    bool known = rootSecurity && AddWhoMayChange(rootSecurity, kFolderChanges, trusted);
    if (rootSecurity) LocalFree(rootSecurity);
    CloseHandle(root);
    if (!known) SetLastError(ERROR_INVALID_OWNER);
    return known;
}

bool OpenProductFolder(HeldFolder* folder, bool create) {
    *folder = {};
    wchar_t levels[2][MAX_PATH];
    if (!ProductFolderPath(levels[0], CountOf(levels[0]), true) ||
        !ProductFolderPath(levels[1], CountOf(levels[1]), false)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // Whoever may change Program Files could change anything in it already.
    TrustedSids trusted;
    if (!ProgramFilesChangers(&trusted)) return false;
    // Made with Administrators as their owner, whatever owner the machine's policy gives
    // what an administrator makes (the administrator's own account, say); the rights are
    // inherited from Program Files.
    PSECURITY_DESCRIPTOR ownedByAdministrators = nullptr;
    if (create && !ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:BA", SDDL_REVISION_1,
                                                                        &ownedByAdministrators, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, ownedByAdministrators, FALSE};
    HANDLE held[2] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
    bool ok = true;
    for (int i = 0; i < 2 && ok; ++i) {
        if (create) CreateDirectoryW(levels[i], &attributes);
        held[i] = OpenLevel(levels[i]);
        ok = held[i] != INVALID_HANDLE_VALUE && SafeLevel(held[i], trusted);
        // No link on the way to it either, whatever a file system tells of the level itself.
        if (ok && !HandleIsAt(held[i], levels[i])) {
            SetLastError(ERROR_CANT_ACCESS_FILE);
            ok = false;
        }
    }
    // Opened for writing while both levels are held as checked: the very folder checked.
    if (ok && (!OpenHeldFolder(folder, levels[1], 0) || !SameFile(folder->handle, held[1]))) {
        if (folder->handle) {
            CloseHeldFolder(folder, 0);
            SetLastError(ERROR_CANT_ACCESS_FILE);
        }
        ok = false;
    }
    DWORD error = GetLastError();
    for (HANDLE level : held)
        if (level != INVALID_HANDLE_VALUE) CloseHandle(level);
    if (ownedByAdministrators) LocalFree(ownedByAdministrators);
    SetLastError(error);
    return ok;
}
