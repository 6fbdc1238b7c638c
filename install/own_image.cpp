#include "install/own_image.h"

#include <winternl.h>

#include "install/image_compare.h"

namespace {

// The program's own file and a copy of its image as the loader left it: both taken in the
// loader's call of the image's thread-storage callback, before any of the program's code
// (its C runtime included) runs or writes its data.
struct OwnImage {
    HANDLE file;
    BYTE* loaded;  // laid out by relative address; HeapAlloc'ed for the process's life
    DWORD loadedSize;
    ULONG_PTR base;
} g_own;

// Copies the image's headers and every section's mapped file data from where the loader
// mapped it. The headers are the loader's own, checked by it already.
void CopyLoadedImage() {
    const BYTE* image = (const BYTE*)GetModuleHandleW(nullptr);
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)image;
    const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(image + dos->e_lfanew);
    DWORD size = nt->OptionalHeader.SizeOfImage;
    BYTE* copy = (BYTE*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
    if (!copy) return;
    DWORD headers = nt->OptionalHeader.SizeOfHeaders;
    CopyMemory(copy, image, headers < size ? headers : size);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        DWORD length = MappedFileBytes(*section, nt->OptionalHeader.SectionAlignment);
        if (section->VirtualAddress <= size && length <= size - section->VirtualAddress)
            CopyMemory(copy + section->VirtualAddress, image + section->VirtualAddress, length);
    }
    g_own.loaded = copy;
    g_own.loadedSize = size;
    g_own.base = (ULONG_PTR)image;
}

// Whether the held file is the very file the image was mapped from: the system compares
// the image's section with a view of the file, by the file's identity.
bool HeldFileIsMapped(const void* view) {
    typedef NTSTATUS(NTAPI * SameFiles)(PVOID image, PVOID file);
    auto same = (SameFiles)(void*)GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtAreMappedFilesTheSame");
    return same && same(GetModuleHandleW(nullptr), (PVOID)view) >= 0;
}

}  // namespace

// Called by the loader for the program's image, before its entry point.
extern "C" void NTAPI TakeOwnImageEarly(PVOID, DWORD reason, PVOID) {
    if (reason != DLL_PROCESS_ATTACH || g_own.loaded) return;
    CopyLoadedImage();
    HoldOwnImage();
}
// The image's thread-storage callbacks run in the order of their sections' names: this one
// before the C runtime's own (.CRT$XLC).
extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK kTakeOwnImageEarly =
    TakeOwnImageEarly;

bool HoldOwnImage() {
    if (g_own.file) return true;
    WCHAR self[MAX_PATH * 2];
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    if (!length || length >= MAX_PATH * 2) return false;
    HANDLE file = CreateFileW(self, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    g_own.file = file;
    return true;
}

bool IsMappedImage(const BYTE* file, DWORD size) {
    return g_own.loaded && IsLoadedImage(file, size, g_own.loaded, g_own.loadedSize, g_own.base);
}

namespace {

// Proves the held file through a view of it; with copy, also copies its bytes (HeapAlloc'ed)
// into *copy. False, the last error saying why, as ReadOwnImage says.
bool ProveHeldFile(BYTE** copy, DWORD* size) {
    *size = 0;
    if (copy) *copy = nullptr;
    LARGE_INTEGER fileSize;
    if (!g_own.file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!GetFileSizeEx(g_own.file, &fileSize)) return false;
    if (fileSize.QuadPart <= 0 || fileSize.QuadPart >= (1LL << 30)) {
        SetLastError(ERROR_FILE_CORRUPT);
        return false;
    }
    HANDLE mapping = CreateFileMappingW(g_own.file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const BYTE* view = mapping ? (const BYTE*)MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    DWORD error = GetLastError();
    bool proven = false;
    if (view) {
        DWORD length = (DWORD)fileSize.QuadPart;
        // The very file the image was mapped from, and every byte of it the image's own.
        if (!HeldFileIsMapped(view) || !IsMappedImage(view, length)) {
            error = ERROR_FILE_CORRUPT;
        } else if (!copy) {
            proven = true;
        } else if ((*copy = (BYTE*)HeapAlloc(GetProcessHeap(), 0, length)) != nullptr) {
            CopyMemory(*copy, view, length);
            proven = true;
        } else {
            error = ERROR_NOT_ENOUGH_MEMORY;
        }
        if (proven) *size = length;
        UnmapViewOfFile(view);
    }
    if (mapping) CloseHandle(mapping);
    SetLastError(error);
    return proven;
}

}  // namespace

bool ProveOwnImage() {
    DWORD size;
    return ProveHeldFile(nullptr, &size);
}

BYTE* ReadOwnImage(DWORD* size) {
    BYTE* bytes = nullptr;
    return ProveHeldFile(&bytes, size) ? bytes : nullptr;
}

bool OwnImageIdentity(DWORD* volume, ULONGLONG* index) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!g_own.file || !GetFileInformationByHandle(g_own.file, &info)) return false;
    *volume = info.dwVolumeSerialNumber;
    *index = ((ULONGLONG)info.nFileIndexHigh << 32) | info.nFileIndexLow;
    return true;
}

void ReleaseOwnImage() {
    if (g_own.file) CloseHandle(g_own.file);
    g_own.file = nullptr;
}
