#include "app/install_guard.h"

#include "deploy/folder_writer.h"
#include "install/product_folder.h"

namespace {

HANDLE g_lock = nullptr;

const wchar_t kLockName[] = L"install.lock";

}  // namespace

GuardResult TakeInstallGuard() {
    if (g_lock) return kGuardTaken;
    HeldFolder folder;
    if (!OpenProductFolder(&folder, true)) return kGuardUnavailable;
    g_lock = HoldLockInHeldFolder(folder, kLockName);
    DWORD error = GetLastError();
    CloseHeldFolder(&folder, 0);
    SetLastError(error);
    if (g_lock) return kGuardTaken;
    return error == ERROR_SHARING_VIOLATION ? kGuardBusy : kGuardUnavailable;
}

void ReleaseInstallGuard() {
    if (g_lock) CloseHandle(g_lock);
    g_lock = nullptr;
}
