#include "app/install_guard.h"

#include <windows.h>
#include <sddl.h>

namespace {

HANDLE g_namespace = nullptr;
HANDLE g_mutex = nullptr;

const WCHAR kBoundary[] = L"Quillane setup";
const WCHAR kAlias[] = L"QuillaneSetup";
const WCHAR kMutexName[] = L"QuillaneSetup\\" L"" PRODUCT_NAME L" install";

// Where the system offers private namespaces (Windows Vista and later): the guard's mutex in
// one whose boundary is the Administrators group. Wine 8 has CreateBoundaryDescriptor but
// not AddSIDToBoundaryDescriptor (calling it ends the process), so under Wine the guard is
// a mutex in the global namespace that only administrators may use.
HANDLE CreateGuardMutex(SECURITY_ATTRIBUTES* attributes) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto create = (decltype(&CreateBoundaryDescriptorW))(void*)GetProcAddress(kernel, "CreateBoundaryDescriptorW");
    auto add = (decltype(&AddSIDToBoundaryDescriptor))(void*)GetProcAddress(kernel, "AddSIDToBoundaryDescriptor");
    auto createNamespace = (decltype(&CreatePrivateNamespaceW))(void*)GetProcAddress(kernel, "CreatePrivateNamespaceW");
    auto openNamespace = (decltype(&OpenPrivateNamespaceW))(void*)GetProcAddress(kernel, "OpenPrivateNamespaceW");
    auto release = (decltype(&DeleteBoundaryDescriptor))(void*)GetProcAddress(kernel, "DeleteBoundaryDescriptor");
    bool underWine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    if (underWine || !create || !add || !createNamespace || !openNamespace || !release)
        return CreateMutexW(attributes, FALSE, L"Global\\" L"" PRODUCT_NAME L" setup install");
    HANDLE boundary = create(kBoundary, 0);
    if (!boundary) return nullptr;
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof administrators;
    if (CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &sidSize) &&
        add(&boundary, administrators)) {
        g_namespace = createNamespace(attributes, boundary, kAlias);
        if (!g_namespace && GetLastError() == ERROR_ALREADY_EXISTS) g_namespace = openNamespace(boundary, kAlias);
    }
    release(boundary);
    return g_namespace ? CreateMutexW(attributes, FALSE, kMutexName) : nullptr;
}

}  // namespace

bool TakeInstallGuard() {
    if (g_mutex) return true;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;GA;;;BA)(A;;GA;;;SY)", SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return true;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    g_mutex = CreateGuardMutex(&attributes);
    LocalFree(descriptor);
    if (!g_mutex) return true;
    DWORD waited = WaitForSingleObject(g_mutex, 0);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return true;
    CloseHandle(g_mutex);
    g_mutex = nullptr;
    return false;
}

void ReleaseInstallGuard() {
    if (g_mutex) {
        ReleaseMutex(g_mutex);
        CloseHandle(g_mutex);
        g_mutex = nullptr;
    }
    if (g_namespace) {
        ClosePrivateNamespace(g_namespace, 0);
        g_namespace = nullptr;
    }
}
