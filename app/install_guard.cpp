#include "app/install_guard.h"

#include "deploy/folder_writer.h"
#include "install/product_folder.h"

namespace {

HANDLE g_lock = nullptr;

const wchar_t kLockName[] = L"install.lock";

}  // namespace

GuardResult TakeInstallGuard() {
    if (g_lock) return kGuardTaken;
    // A copy that just ended may still be letting its lock go (the file is deleted when its
    // last handle closes, and a virus scanner or indexer may hold it a moment longer: access
    // denied meanwhile), or may be removing the empty folders (a sharing violation on them):
    // those are tried again for a few seconds. A lock another copy holds is busy at once.
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 30; ++attempt) {
        if (attempt) Sleep(100);
        HeldFolder folder;
        if (OpenProductFolder(&folder, true)) {
            g_lock = HoldLockInHeldFolder(folder, kLockName);
            error = GetLastError();
            CloseHeldFolder(&folder, 0);
            if (g_lock) return kGuardTaken;
            if (error == ERROR_SHARING_VIOLATION) return kGuardBusy;
        } else {
            error = GetLastError();
        }
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
    }
    SetLastError(error);
    return kGuardUnavailable;
}

void ReleaseInstallGuard() {
    if (g_lock) CloseHandle(g_lock);
    g_lock = nullptr;
}
