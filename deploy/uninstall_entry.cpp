#include "deploy/uninstall_entry.h"

#include <shlobj.h>

#include "deploy/folder_writer.h"
#include "deploy/install_record.h"
#include "deploy/system_library.h"
#include "discovery/path_text.h"

// The key's name under Uninstall; RemoveUninstaller deletes the same vendor-and-product name as a
// subkey, so the two must stay equal.
const char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" VENDOR_COMPANY " " PRODUCT_NAME;

namespace {

const char kUninstallerName[] = "uninstall.exe";

// Program Files\<vendor>\<product>\ (ending with a backslash); the vendor folder when
// vendorOnly is set. From the shell, which reads the machine's setting: never from the
// environment, which the user who starts the setup may have changed.
bool UninstallerFolder(char* folder, int capacity, bool vendorOnly) {
    char programFiles[MAX_PATH] = "";
    auto folderPath = (HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR))(void*)GetProcAddress(
        LoadSystemLibrary("shell32.dll"), "SHGetFolderPathA");
    if (!folderPath || folderPath(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, programFiles) != S_OK)
        return false;
    // Example: "C:\Program Files" becomes "C:\Program Files\" and then "C:\Program
    // Files\<vendor>\"; a call fails when any step does not fit capacity.
    if (!CopyText(folder, capacity, programFiles) || !EnsureTrailingBackslash(folder, capacity) ||
        !AppendText(folder, capacity, VENDOR_COMPANY "\\"))
        return false;
    // With vendorOnly the product part is never appended.
    return vendorOnly || AppendText(folder, capacity, PRODUCT_NAME "\\");
}

// This program's own bytes, as the file it was started from holds them.
BYTE* ReadOwnFile(DWORD* size) {
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    // A length of MAX_PATH means the path was cut short, so it is rejected along with a failed
    // call.
    if (!length || length >= MAX_PATH) return nullptr;
    HANDLE file = CreateFileA(self, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER fileSize;
    BYTE* bytes = nullptr;
    // Empty files and files of 1 GiB or more are refused, which also keeps the size within the
    // DWORD that ReadFile takes.
    if (GetFileSizeEx(file, &fileSize) && fileSize.QuadPart > 0 && fileSize.QuadPart < (1LL << 30)) {
        bytes = (BYTE*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)fileSize.QuadPart);
        DWORD got = 0;
        if (bytes &&
            (!ReadFile(file, bytes, (DWORD)fileSize.QuadPart, &got, nullptr) || got != fileSize.QuadPart)) {
            HeapFree(GetProcessHeap(), 0, bytes);
            bytes = nullptr;
        }
        *size = (DWORD)fileSize.QuadPart;
    }
    CloseHandle(file);
    return bytes;
}

void SetText(HKEY key, const char* name, const char* text) {
    // The byte count includes the terminating null, as REG_SZ values need.
    RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)text, lstrlenA(text) + 1);
}
void SetNumber(HKEY key, const char* name, DWORD number) {
    RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE*)&number, sizeof number);
}

bool WriteEntry(const char* uninstaller, const char* folder) {
    HKEY key;
    // RegCreateKeyExA opens the key when it already exists, so a second run overwrites the same
    // values.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, 0, KEY_WRITE | kMachineView, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    char text[MAX_PATH + 32];
    SetText(key, "DisplayName", PRODUCT_NAME);
    SetText(key, "DisplayVersion", PRODUCT_VERSION);
    SetText(key, "Publisher", VENDOR_COMPANY);
    // The icon is index 0 of the uninstaller: "<path>,0".
    CopyText(text, sizeof text, uninstaller);
    AppendText(text, sizeof text, ",0");
    SetText(key, "DisplayIcon", text);
    // text is reused in order: `"<path>" /U` for UninstallString, then the same text with " /S"
    // appended for QuietUninstallString, so these steps cannot be reordered.
    CopyText(text, sizeof text, "\"");
    AppendText(text, sizeof text, uninstaller);
    AppendText(text, sizeof text, "\" /U");
    SetText(key, "UninstallString", text);
    AppendText(text, sizeof text, " /S");
    SetText(key, "QuietUninstallString", text);
    SetText(key, "InstallLocation", folder);
    SetText(key, "URLInfoAbout", VENDOR_HELP_URL);
    SetText(key, "HelpLink", VENDOR_HELP_URL);
    SetNumber(key, "NoModify", 1);
    SetNumber(key, "NoRepair", 1);
    SetNumber(key, "EstimatedSize", RecordedKilobytes());
    SYSTEMTIME today;
    GetLocalTime(&today);
    // Eight digits, zero-padded year, month and day.
    wsprintfA(text, "%04u%02u%02u", today.wYear, today.wMonth, today.wDay);
    SetText(key, "InstallDate", text);
    RegCloseKey(key);
    return true;
}

}  // namespace

bool UninstallerPath(char* path, int capacity) {
    return UninstallerFolder(path, capacity, false) && AppendText(path, capacity, kUninstallerName);
}

bool RunningAsUninstaller() {
    char self[MAX_PATH], copy[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    // The running file counts as the uninstaller only when its full path equals the expected one,
    // ignoring case.
    return length && length < MAX_PATH && UninstallerPath(copy, sizeof copy) && lstrcmpiA(self, copy) == 0;
}

bool WriteUninstaller() {
    char vendor[MAX_PATH], folder[MAX_PATH], uninstaller[MAX_PATH];
    // Every path is built before anything is changed; on failure the caller finds
    // ERROR_PATH_NOT_FOUND as the last error.
    if (!UninstallerFolder(vendor, sizeof vendor, true) || !UninstallerFolder(folder, sizeof folder, false) ||
        !UninstallerPath(uninstaller, sizeof uninstaller)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // Program Files and what is made in it are for administrators only.
    CreateDirectoryA(vendor, nullptr);
    bool written = false;
    if (RunningAsUninstaller()) {
        written = true;  // the copy is this program already
    } else {
        DWORD size = 0;
        BYTE* bytes = ReadOwnFile(&size);
        HeldFolder held;
        if (bytes && OpenHeldFolder(&held, folder, 1)) {
            char aside[kTemporaryDigits + 2];
            // Success counts only when ReplaceInHeldFolder reports kDeployOk.
            written = ReplaceInHeldFolder(held, kUninstallerName, bytes, size, aside) == kDeployOk;
            CloseHeldFolder(&held, 0);
        }
        if (bytes) HeapFree(GetProcessHeap(), 0, bytes);
    }
    // The registry entry is written only once the copy is in place.
    return written && WriteEntry(uninstaller, folder);
}

bool RemoveUninstaller() {
    HKEY uninstall;
    // The key goes first, whatever happens to the file afterwards.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                      KEY_ALL_ACCESS | kMachineView, &uninstall) == ERROR_SUCCESS) {
        RegDeleteKeyExA(uninstall, VENDOR_COMPANY " " PRODUCT_NAME, kMachineView, 0);
        RegCloseKey(uninstall);
    }
    char vendor[MAX_PATH], folder[MAX_PATH], uninstaller[MAX_PATH];
    // When the paths cannot be built there is nothing to find, and the call still reports true.
    if (!UninstallerFolder(vendor, sizeof vendor, true) || !UninstallerFolder(folder, sizeof folder, false) ||
        !UninstallerPath(uninstaller, sizeof uninstaller))
        return true;
    if (RunningAsUninstaller()) {
        // A running program cannot delete its own file: the copy and then its folder go at
        // the next restart, in that order. Nothing else of the product is left by then.
        MoveFileExA(uninstaller, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        char* emptied[] = {folder, vendor};
        for (char* path : emptied) {
            // Example: "...\<vendor>\<product>\" becomes "...\<vendor>\<product>"; the product
            // folder is listed before the vendor folder so the inner one is removed first.
            path[lstrlenA(path) - 1] = 0;  // no backslash at the end of a folder to delete
            MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        }
        // false tells the caller the removal finishes only at the next restart.
        return false;
    }
    HeldFolder held;
    if (!OpenHeldFolder(&held, folder, 0)) return true;
    DeleteFreeFileInHeldFolder(held, kUninstallerName);
    CloseHeldFolder(&held, 0);
    // The folders go only when empty, each through its own handle.
    RemoveEmptyFolder(folder);
    RemoveEmptyFolder(vendor);
    return true;
}
