#include "install/uninstall_entry.h"

#include <shlobj.h>

#include "deploy/folder_writer.h"
#include "deploy/system_library.h"
#include "discovery/path_text.h"
#include "install/install_record.h"
#include "install/own_image.h"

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
    if (!CopyText(folder, capacity, programFiles) || !EnsureTrailingBackslash(folder, capacity) ||
        !AppendText(folder, capacity, VENDOR_COMPANY "\\"))
        return false;
    return vendorOnly || AppendText(folder, capacity, PRODUCT_NAME "\\");
}

bool SetText(HKEY key, const char* name, const char* text) {
    return RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)text, lstrlenA(text) + 1) == ERROR_SUCCESS;
}
bool SetNumber(HKEY key, const char* name, DWORD number) {
    return RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE*)&number, sizeof number) == ERROR_SUCCESS;
}

// The entry, written whole: the key of an earlier install goes first, so that no value an
// earlier version wrote stays behind. Returns false, the last error saying why, when any
// value could not be written.
bool WriteEntry(const char* uninstaller, const char* folder) {
    LONG gone = RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, kMachineView, 0);
    if (gone != ERROR_SUCCESS && gone != ERROR_FILE_NOT_FOUND) {
        SetLastError((DWORD)gone);
        return false;
    }
    HKEY key;
    LONG status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, 0, KEY_WRITE | kMachineView,
                                  nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        SetLastError((DWORD)status);
        return false;
    }
    char text[MAX_PATH + 32];
    bool ok = SetText(key, "DisplayName", PRODUCT_NAME);
    ok = SetText(key, "DisplayVersion", PRODUCT_VERSION) && ok;
    ok = SetNumber(key, "VersionMajor", PRODUCT_VERSION_MAJOR) && ok;
    ok = SetNumber(key, "VersionMinor", PRODUCT_VERSION_MINOR) && ok;
    ok = SetText(key, "Publisher", VENDOR_COMPANY) && ok;
    CopyText(text, sizeof text, uninstaller);
    AppendText(text, sizeof text, ",0");
    ok = SetText(key, "DisplayIcon", text) && ok;
    CopyText(text, sizeof text, "\"");
    AppendText(text, sizeof text, uninstaller);
    AppendText(text, sizeof text, "\" /U");
    ok = SetText(key, "UninstallString", text) && ok;
    AppendText(text, sizeof text, " /S");
    ok = SetText(key, "QuietUninstallString", text) && ok;
    ok = SetText(key, "InstallLocation", folder) && ok;
    ok = SetText(key, "URLInfoAbout", VENDOR_SITE_URL) && ok;
    ok = SetText(key, "HelpLink", VENDOR_HELP_URL) && ok;
    ok = SetText(key, "URLUpdateInfo", VENDOR_UPDATE_URL) && ok;
    ok = SetNumber(key, "NoModify", 1) && ok;
    ok = SetNumber(key, "NoRepair", 1) && ok;
    ok = SetNumber(key, "EstimatedSize", RecordedKilobytes()) && ok;
    SYSTEMTIME today;
    GetLocalTime(&today);
    wsprintfA(text, "%04u%02u%02u", today.wYear, today.wMonth, today.wDay);
    ok = SetText(key, "InstallDate", text) && ok;
    RegCloseKey(key);
    if (!ok) SetLastError(ERROR_WRITE_FAULT);
    return ok;
}

// Whether the open file is the one of that identity (volume serial number, file index).
bool IsFile(HANDLE file, DWORD volume, ULONGLONG index) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(file, &info) && info.dwVolumeSerialNumber == volume &&
           (((ULONGLONG)info.nFileIndexHigh << 32) | info.nFileIndexLow) == index;
}

// Renames the running uninstaller's file aside in its held folder. The file held since the
// start shares no deletion, so it is let go first; the file opened again must be that same
// file (by its identity) before it is renamed.
void RenameSelfAside(const HeldFolder& held) {
    DWORD volume;
    ULONGLONG index;
    char path[MAX_PATH];
    if (!OwnImageIdentity(&volume, &index) || !UninstallerPath(path, sizeof path)) return;
    ReleaseOwnImage();
    HANDLE file = CreateFileA(path, DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    char aside[kTemporaryDigits + 2];
    if (IsFile(file, volume, index)) RenameAsideForRestart(held, file, aside, sizeof aside);
    CloseHandle(file);
}

}  // namespace

bool UninstallerPath(char* path, int capacity) {
    return UninstallerFolder(path, capacity, false) && AppendText(path, capacity, kUninstallerName);
}

bool RunningAsUninstaller() {
    // The same file, not the same text: a path may be spelled many ways, and the file that
    // runs may have been started through another name for it.
    char copy[MAX_PATH];
    DWORD ownVolume;
    ULONGLONG ownIndex;
    if (!UninstallerPath(copy, sizeof copy) || !OwnImageIdentity(&ownVolume, &ownIndex)) return false;
    HANDLE file = CreateFileA(copy, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool same = IsFile(file, ownVolume, ownIndex);
    CloseHandle(file);
    return same;
}

bool WriteUninstaller() {
    char vendor[MAX_PATH], folder[MAX_PATH], uninstaller[MAX_PATH];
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
        // The bytes of the image that runs, from the file held since the start: never the
        // file that lies at the download's path now.
        DWORD size = 0;
        BYTE* bytes = ReadOwnImage(&size);
        HeldFolder held;
        if (bytes && OpenHeldFolder(&held, folder, 1)) {
            AsideFile aside;
            written = ReplaceInHeldFolder(held, kUninstallerName, bytes, size, &aside) == kDeployOk;
            CloseHeldFolder(&held, 0);
        }
        DWORD error = GetLastError();
        if (bytes) HeapFree(GetProcessHeap(), 0, bytes);
        SetLastError(error);
    }
    return written && WriteEntry(uninstaller, folder);
}

bool RemoveUninstaller() {
    HKEY uninstall;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                      KEY_ALL_ACCESS | kMachineView, &uninstall) == ERROR_SUCCESS) {
        RegDeleteKeyExA(uninstall, VENDOR_COMPANY " " PRODUCT_NAME, kMachineView, 0);
        RegCloseKey(uninstall);
    }
    char vendor[MAX_PATH], folder[MAX_PATH];
    if (!UninstallerFolder(vendor, sizeof vendor, true) || !UninstallerFolder(folder, sizeof folder, false))
        return true;
    HeldFolder held;
    if (!OpenHeldFolder(&held, folder, 0)) return true;
    bool now = true;
    if (RunningAsUninstaller()) {
        // A running program cannot delete its own file: it goes aside under a fresh name,
        // and only that name is deleted at the next restart, so that an install before
        // then keeps its new uninstaller. The folders go with a later run, once empty.
        RenameSelfAside(held);
        now = false;
    } else {
        DeleteFreeFileInHeldFolder(held, kUninstallerName);
    }
    CloseHeldFolder(&held, 0);
    // The folders go only when empty, each through its own handle.
    RemoveEmptyFolder(folder);
    RemoveEmptyFolder(vendor);
    return now;
}

void RemoveEmptyUninstallerFolders() {
    HKEY entry;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | kMachineView, &entry) == ERROR_SUCCESS) {
        RegCloseKey(entry);
        return;  // installed: the uninstaller is in there
    }
    char vendor[MAX_PATH], folder[MAX_PATH];
    if (!UninstallerFolder(vendor, sizeof vendor, true) || !UninstallerFolder(folder, sizeof folder, false))
        return;
    RemoveEmptyFolder(folder);
    RemoveEmptyFolder(vendor);
}
