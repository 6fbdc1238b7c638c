/*
 * Expands a stored build in memory through cabinet.dll's FDI, loaded at run time. ExpandPayload
 * parses the header, points the shared g_expansion at the cabinet and at an output buffer of the
 * header's size, and runs FDICopy. FDICopy's callbacks read the cabinet from memory and write into
 * that buffer. Because the callbacks share one global, only one expansion can run at a time.
 */
#include "deploy/payload_archive.h"

#include <fcntl.h>
#include <stdio.h>
#include <fdi.h>

#include "deploy/system_library.h"

namespace {

// FDI reads the cabinet and writes the file through these callbacks: the cabinet from
// memory, the file into a buffer of the header's size. One expansion at a time.
constexpr INT_PTR kCabinetHandle = 1, kOutputHandle = 2;
const char kCabinetName[] = "payload.cab";

struct Expansion {
    const BYTE* cabinet;
    DWORD cabinetSize;
    DWORD position;
    BYTE* output;
    DWORD outputSize;
    DWORD written;
    int files;  // files the cabinet offered
} g_expansion;

void* DIAMONDAPI Allocate(ULONG count) { return HeapAlloc(GetProcessHeap(), 0, count); }
void DIAMONDAPI Free(void* block) { HeapFree(GetProcessHeap(), 0, block); }

INT_PTR DIAMONDAPI Open(char* name, int, int) {
    return lstrcmpA(name, kCabinetName) == 0 ? kCabinetHandle : -1;
}
// Reads are clamped to what is left, so a short cabinet gives a short read rather than bytes past
// its end.
UINT DIAMONDAPI Read(INT_PTR handle, void* buffer, UINT count) {
    Expansion& e = g_expansion;
    if (handle != kCabinetHandle) return (UINT)-1;
    DWORD left = e.cabinetSize - e.position;
    if (count > left) count = left;
    CopyMemory(buffer, e.cabinet + e.position, count);
    e.position += count;
    return count;
}
// outputSize - written cannot wrap, as written never exceeds outputSize.
UINT DIAMONDAPI Write(INT_PTR handle, void* buffer, UINT count) {
    Expansion& e = g_expansion;
    // Never past the header's size: a cabinet that says more is damaged.
    if (handle != kOutputHandle || count > e.outputSize - e.written) return (UINT)-1;
    CopyMemory(e.output + e.written, buffer, count);
    e.written += count;
    return count;
}
int DIAMONDAPI Close(INT_PTR) { return 0; }
LONG DIAMONDAPI Seek(INT_PTR handle, LONG distance, int origin) {
    Expansion& e = g_expansion;
    if (handle != kCabinetHandle) return -1;
    // Computed in 64 bits so a negative distance or a position near 4 GB cannot wrap; SEEK_END
    // counts from the cabinet's end, e.g. -8 on a 100-byte cabinet gives 92.
    LONGLONG target = origin == SEEK_SET ? distance
                      : origin == SEEK_CUR ? (LONGLONG)e.position + distance
                                           : (LONGLONG)e.cabinetSize + distance;
    if (target < 0 || target > e.cabinetSize) return -1;
    e.position = (DWORD)target;
    return (LONG)target;
}

INT_PTR DIAMONDAPI Notify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION note) {
    Expansion& e = g_expansion;
    switch (type) {
        // Returning the output handle makes FDI write this file through Write; returning -1 for a
        // second file, or for a size other than the header's, aborts the copy.
        case fdintCOPY_FILE:
            // One file, of the very size the header gives.
            if (++e.files != 1 || note->cb != (LONG)e.outputSize) return -1;
            return kOutputHandle;
        case fdintCLOSE_FILE_INFO:
            return TRUE;
        case fdintNEXT_CABINET:
            return -1;  // one cabinet, complete
        default:
            return 0;
    }
}

}  // namespace

BYTE* ExpandPayload(const BYTE* data, DWORD size, DWORD* expandedSize, wchar_t* checkedHash) {
    *expandedSize = 0;
    PayloadHeader header;
    if (!ParsePayloadHeader(data, size, &header)) {
        SetLastError(ERROR_FILE_CORRUPT);
        return nullptr;
    }
    auto create = SystemProc<decltype(&FDICreate)>(L"cabinet.dll", "FDICreate");
    auto copy = SystemProc<decltype(&FDICopy)>(L"cabinet.dll", "FDICopy");
    auto destroy = SystemProc<decltype(&FDIDestroy)>(L"cabinet.dll", "FDIDestroy");
    if (!create || !copy || !destroy) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    BYTE* output = (BYTE*)HeapAlloc(GetProcessHeap(), 0, header.expandedSize);
    if (!output) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    g_expansion = {header.cabinet, header.cabinetSize, 0, output, header.expandedSize, 0, 0};
    ERF errors = {};
    HFDI context = create(Allocate, Free, Open, Read, Write, Close, Seek, cpuUNKNOWN, &errors);
    // The cabinet name goes into a writable copy because FDICopy takes a non-const string; with
    // the empty path, this is the name Open compares with kCabinetName.
    char name[sizeof kCabinetName], path[1] = "";
    CopyMemory(name, kCabinetName, sizeof kCabinetName);
    bool expanded = context && copy(context, name, path, 0, Notify, nullptr, nullptr);
    if (context) destroy(context);
    // Exactly the header's size, and the header's bytes.
    wchar_t hash[kHashText];
    expanded = expanded && g_expansion.files == 1 && g_expansion.written == header.expandedSize &&
               HashBytes(output, header.expandedSize, hash) && lstrcmpiW(hash, header.hash) == 0;
    // Emptied before returning so that no pointer to the cabinet or buffer outlives this call.
    g_expansion = {};
    if (!expanded) {
        HeapFree(GetProcessHeap(), 0, output);
        SetLastError(ERROR_FILE_CORRUPT);
        return nullptr;
    }
    *expandedSize = header.expandedSize;
    // The hash is handed out only after it matched the header.
    if (checkedHash) CopyMemory(checkedHash, hash, sizeof hash);
    return output;
}
