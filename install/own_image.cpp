#include "install/own_image.h"

namespace {

HANDLE g_ownImage = nullptr;

// The NT headers of an image in a buffer, or null when they do not fit in it.
const IMAGE_NT_HEADERS* NtHeaders(const BYTE* image, DWORD size) {
    if (size < sizeof(IMAGE_DOS_HEADER)) return nullptr;
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)image;
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew < 0 ||
        (DWORD)dos->e_lfanew > size - sizeof(IMAGE_NT_HEADERS))
        return nullptr;
    const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(image + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC)
        return nullptr;
    return nt;
}

// The relocated places (relative virtual addresses) of the image, from its own table,
// marked in a bit per byte of the image; each place is a pointer-sized value.
struct RelocationMap {
    BYTE* bits = nullptr;
    DWORD imageSize = 0;
    ~RelocationMap() {
        if (bits) HeapFree(GetProcessHeap(), 0, bits);
    }
    bool Marked(DWORD rva) const { return rva < imageSize && (bits[rva >> 3] & (1 << (rva & 7))); }
    bool Build(const BYTE* file, DWORD size, const IMAGE_NT_HEADERS* nt) {
        imageSize = nt->OptionalHeader.SizeOfImage;
        bits = (BYTE*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, imageSize / 8 + 1);
        if (!bits) return false;
        const IMAGE_DATA_DIRECTORY& table = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC];
        if (!table.Size) return true;
        DWORD offset = FileOffset(file, size, nt, table.VirtualAddress);
        if (!offset || offset > size || table.Size > size - offset) return false;
        for (DWORD done = 0; done + sizeof(IMAGE_BASE_RELOCATION) <= table.Size;) {
            const IMAGE_BASE_RELOCATION* block = (const IMAGE_BASE_RELOCATION*)(file + offset + done);
            if (block->SizeOfBlock < sizeof *block || block->SizeOfBlock > table.Size - done) return false;
            const WORD* entries = (const WORD*)(block + 1);
            DWORD count = (block->SizeOfBlock - sizeof *block) / sizeof(WORD);
            for (DWORD i = 0; i < count; ++i) {
                int type = entries[i] >> 12;
                DWORD rva = block->VirtualAddress + (entries[i] & 0xFFF);
                if (type == IMAGE_REL_BASED_ABSOLUTE) continue;
                if (type != IMAGE_REL_BASED_HIGHLOW && type != IMAGE_REL_BASED_DIR64) return false;
                if (rva < imageSize) bits[rva >> 3] |= (BYTE)(1 << (rva & 7));
            }
            done += block->SizeOfBlock;
        }
        return true;
    }
    // Where the RVA lies in the file, or 0.
    static DWORD FileOffset(const BYTE* file, DWORD size, const IMAGE_NT_HEADERS* nt, DWORD rva) {
        const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
        for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
            if (rva >= section->VirtualAddress && rva - section->VirtualAddress < section->SizeOfRawData)
                return section->PointerToRawData + (rva - section->VirtualAddress);
        }
        return 0;
    }
};

}  // namespace

bool IsMappedImage(const BYTE* file, DWORD size, HMODULE module) {
    const BYTE* mapped = (const BYTE*)module;
    const IMAGE_NT_HEADERS* nt = NtHeaders(file, size);
    const IMAGE_NT_HEADERS* mappedNt = NtHeaders(mapped, 4096);
    if (!nt || !mappedNt) return false;
    DWORD headers = nt->OptionalHeader.SizeOfHeaders;
    const BYTE* sectionTable = (const BYTE*)IMAGE_FIRST_SECTION(nt);
    DWORD sectionsEnd = (DWORD)(sectionTable - file) + nt->FileHeader.NumberOfSections * sizeof(IMAGE_SECTION_HEADER);
    if (headers > size || sectionsEnd > headers || headers > mappedNt->OptionalHeader.SizeOfImage) return false;
    // The headers as the file has them, but for the base the loader chose.
    DWORD baseAt = (DWORD)((const BYTE*)&nt->OptionalHeader.ImageBase - file);
    for (DWORD i = 0; i < sectionsEnd; ++i)
        if ((i < baseAt || i >= baseAt + sizeof nt->OptionalHeader.ImageBase) && file[i] != mapped[i]) return false;

    RelocationMap relocations;
    if (!relocations.Build(file, size, nt)) return false;
    ULONG_PTR delta = (ULONG_PTR)module - (ULONG_PTR)nt->OptionalHeader.ImageBase;
    const IMAGE_DATA_DIRECTORY& iat = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IAT];
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    int compared = 0;
    for (int s = 0; s < nt->FileHeader.NumberOfSections; ++s, ++section) {
        // What the program writes while it runs cannot be compared.
        if (section->Characteristics & IMAGE_SCN_MEM_WRITE) continue;
        DWORD length = section->SizeOfRawData < section->Misc.VirtualSize ? section->SizeOfRawData
                                                                          : section->Misc.VirtualSize;
        if (section->PointerToRawData > size || length > size - section->PointerToRawData ||
            section->VirtualAddress > relocations.imageSize || length > relocations.imageSize - section->VirtualAddress)
            return false;
        const BYTE* from = file + section->PointerToRawData;
        const BYTE* at = mapped + section->VirtualAddress;
        for (DWORD i = 0; i < length;) {
            DWORD rva = section->VirtualAddress + i;
            // The import addresses are the loader's to fill in.
            if (iat.Size && rva >= iat.VirtualAddress && rva - iat.VirtualAddress < iat.Size) {
                ++i;
                continue;
            }
            if (relocations.Marked(rva) && i + sizeof(ULONG_PTR) <= length) {
                ULONG_PTR original, loaded;
                CopyMemory(&original, from + i, sizeof original);
                CopyMemory(&loaded, at + i, sizeof loaded);
                if (original + delta != loaded) return false;
                i += sizeof(ULONG_PTR);
                continue;
            }
            if (from[i] != at[i]) return false;
            ++i;
        }
        ++compared;
    }
    return compared > 0;
}

bool HoldOwnImage() {
    if (g_ownImage) return true;
    WCHAR self[MAX_PATH * 2];
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    if (!length || length >= MAX_PATH * 2) return false;
    HANDLE file = CreateFileW(self, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    g_ownImage = file;
    return true;
}

BYTE* ReadOwnImage(DWORD* size) {
    *size = 0;
    LARGE_INTEGER fileSize, start = {};
    if (!g_ownImage || !GetFileSizeEx(g_ownImage, &fileSize) || fileSize.QuadPart <= 0 ||
        fileSize.QuadPart >= (1LL << 30) || !SetFilePointerEx(g_ownImage, start, nullptr, FILE_BEGIN)) {
        if (!g_ownImage) SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    BYTE* bytes = (BYTE*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)fileSize.QuadPart);
    if (!bytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    DWORD got = 0;
    if (!ReadFile(g_ownImage, bytes, (DWORD)fileSize.QuadPart, &got, nullptr) || got != fileSize.QuadPart) {
        HeapFree(GetProcessHeap(), 0, bytes);
        return nullptr;
    }
    if (!IsMappedImage(bytes, got, GetModuleHandleW(nullptr))) {
        HeapFree(GetProcessHeap(), 0, bytes);
        SetLastError(ERROR_FILE_CORRUPT);  // not the image that runs
        return nullptr;
    }
    *size = got;
    return bytes;
}

bool OwnImageIdentity(DWORD* volume, ULONGLONG* index) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!g_ownImage || !GetFileInformationByHandle(g_ownImage, &info)) return false;
    *volume = info.dwVolumeSerialNumber;
    *index = ((ULONGLONG)info.nFileIndexHigh << 32) | info.nFileIndexLow;
    return true;
}

void ReleaseOwnImage() {
    if (g_ownImage) CloseHandle(g_ownImage);
    g_ownImage = nullptr;
}
