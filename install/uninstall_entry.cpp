#include "install/uninstall_entry.h"

#include "deploy/folder_writer.h"
#include "discovery/path_text.h"
#include "install/install_record.h"
#include "install/journal.h"
#include "install/own_image.h"
#include "install/product_folder.h"

const wchar_t kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
    L"" VENDOR_COMPANY
    " "
    L"" PRODUCT_NAME;

namespace {

const wchar_t kUninstallerName[] = L"uninstall.exe";

bool SetText(HKEY key, const wchar_t* name, const wchar_t* text) {
    return RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)text, (lstrlenW(text) + 1) * sizeof(wchar_t)) ==
           ERROR_SUCCESS;
}
bool SetNumber(HKEY key, const wchar_t* name, DWORD number) {
    return RegSetValueExW(key, name, 0, REG_DWORD, (const BYTE*)&number, sizeof number) == ERROR_SUCCESS;
}

// The entry, written whole: the key of an earlier install goes first, so that no value an
// earlier version wrote stays behind. Returns false, the last error saying why, when any
// value could not be written.
bool WriteEntry(const wchar_t* uninstaller, const wchar_t* folder) {
    LONG gone = RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, kMachineView, 0);
    if (gone != ERROR_SUCCESS && gone != ERROR_FILE_NOT_FOUND) {
        SetLastError((DWORD)gone);
        return false;
    }
    HKEY key;
    LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, 0, KEY_WRITE | kMachineView,
                                  nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        SetLastError((DWORD)status);
        return false;
    }
    wchar_t text[MAX_PATH + 32];
    bool ok = SetText(key, L"DisplayName", L"" PRODUCT_NAME);
    ok = SetText(key, L"DisplayVersion", L"" PRODUCT_VERSION) && ok;
    ok = SetNumber(key, L"VersionMajor", PRODUCT_VERSION_MAJOR) && ok;
    ok = SetNumber(key, L"VersionMinor", PRODUCT_VERSION_MINOR) && ok;
    ok = SetText(key, L"Publisher", L"" VENDOR_COMPANY) && ok;
    CopyText(text, CountOf(text), uninstaller);
    AppendText(text, CountOf(text), L",0");
    ok = SetText(key, L"DisplayIcon", text) && ok;
    CopyText(text, CountOf(text), L"\"");
    AppendText(text, CountOf(text), uninstaller);
    AppendText(text, CountOf(text), L"\" /U");
    ok = SetText(key, L"UninstallString", text) && ok;
    AppendText(text, CountOf(text), L" /S");
    ok = SetText(key, L"QuietUninstallString", text) && ok;
    ok = SetText(key, L"InstallLocation", folder) && ok;
    ok = SetText(key, L"URLInfoAbout", L"" VENDOR_SITE_URL) && ok;
    ok = SetText(key, L"HelpLink", L"" VENDOR_HELP_URL) && ok;
    ok = SetText(key, L"URLUpdateInfo", L"" VENDOR_UPDATE_URL) && ok;
    ok = SetNumber(key, L"NoModify", 1) && ok;
    ok = SetNumber(key, L"NoRepair", 1) && ok;
    ok = SetNumber(key, L"EstimatedSize", RecordedKilobytes()) && ok;
    SYSTEMTIME today;
    GetLocalTime(&today);
    wsprintfW(text, L"%04u%02u%02u", today.wYear, today.wMonth, today.wDay);
    ok = SetText(key, L"InstallDate", text) && ok;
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
    wchar_t path[MAX_PATH];
    if (!OwnImageIdentity(&volume, &index) || !UninstallerPath(path, CountOf(path))) return;
    ReleaseOwnImage();
    HANDLE file = CreateFileW(path, DELETE | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    wchar_t aside[kTemporaryDigits + 2];
    if (IsFile(file, volume, index)) RenameAsideForRestart(held, file, aside, CountOf(aside));
    CloseHandle(file);
}

}  // namespace

bool UninstallerPath(wchar_t* path, int capacity) {
    return ProductFolderPath(path, capacity, false) && AppendText(path, capacity, kUninstallerName);
}

bool RunningAsUninstaller() {
    // The same file, not the same text: a path may be spelled many ways, and the file that
    // runs may have been started through another name for it.
    wchar_t copy[MAX_PATH];
    DWORD ownVolume;
    ULONGLONG ownIndex;
    if (!UninstallerPath(copy, CountOf(copy)) || !OwnImageIdentity(&ownVolume, &ownIndex)) return false;
    HANDLE file =
        CreateFileW(copy, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool same = IsFile(file, ownVolume, ownIndex);
    CloseHandle(file);
    return same;
}

UninstallerCheck CheckUninstaller() {
    HeldFolder held;
    if (!OpenProductFolder(&held, true)) return kProductFolderUnsafe;
    CloseHeldFolder(&held, 0);
    if (RunningAsUninstaller() || ProveOwnImage()) return kUninstallerReady;
    return kOwnImageUnproven;
}

bool WriteUninstaller() {
    wchar_t folder[MAX_PATH], uninstaller[MAX_PATH];
    if (!ProductFolderPath(folder, CountOf(folder), false) ||
        !UninstallerPath(uninstaller, CountOf(uninstaller))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // Program Files and what is made in it are for administrators only; a folder there that
    // others may change, or a link, gets no uninstaller.
    HeldFolder held;
    if (!OpenProductFolder(&held, true)) return false;
    bool written = false;
    if (RunningAsUninstaller()) {
        written = true;  // the copy is this program already
    } else {
        // The bytes of the image that runs, from the file held since the start: never the
        // file that lies at the download's path now.
        DWORD size = 0;
        BYTE* bytes = ReadOwnImage(&size);
        if (bytes) {
            AsideFile aside;
            written = ReplaceInHeldFolder(held, kUninstallerName, bytes, size, &aside) == kDeployOk;
        }
        DWORD error = GetLastError();
        if (bytes) HeapFree(GetProcessHeap(), 0, bytes);
        SetLastError(error);
    }
    DWORD error = GetLastError();
    CloseHeldFolder(&held, 0);
    SetLastError(error);
    return written && WriteEntry(uninstaller, folder);
}

bool RemoveUninstaller() {
    HKEY uninstall;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                      KEY_ALL_ACCESS | kMachineView, &uninstall) == ERROR_SUCCESS) {
        RegDeleteKeyExW(uninstall,
                        L"" VENDOR_COMPANY
                        " "
                        L"" PRODUCT_NAME,
                        kMachineView, 0);
        RegCloseKey(uninstall);
    }
    wchar_t vendor[MAX_PATH], folder[MAX_PATH];
    if (!ProductFolderPath(vendor, CountOf(vendor), true) ||
        !ProductFolderPath(folder, CountOf(folder), false))
        return true;
    // Only from the very folder it was written to: never through a link put in its place.
    HeldFolder held;
    if (!OpenProductFolder(&held, false)) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND)
            g_journal.Failure(L"The uninstaller stays: its folder is a link or others may change it: ",
                              folder, GetLastError());
        return true;
    }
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
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | kMachineView, &entry) ==
        ERROR_SUCCESS) {
        RegCloseKey(entry);
        return;  // installed: the uninstaller is in there
    }
    wchar_t vendor[MAX_PATH], folder[MAX_PATH];
    if (!ProductFolderPath(vendor, CountOf(vendor), true) ||
        !ProductFolderPath(folder, CountOf(folder), false))
        return;
    RemoveEmptyFolder(folder);
    RemoveEmptyFolder(vendor);
}
