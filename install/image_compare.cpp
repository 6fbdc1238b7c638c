#include "install/image_compare.h"

#include <stddef.h>

namespace {

// The most sections the loader takes in an image.
constexpr DWORD kMostSections = 96;

// The relocation type of this build's pointers.
constexpr int kPointerRelocation = sizeof(ULONG_PTR) == 8 ? IMAGE_REL_BASED_DIR64 : IMAGE_REL_BASED_HIGHLOW;

// Whether the range [at, at + length) lies whole within size; no sum that could wrap.
bool Within(DWORD at, DWORD length, DWORD size) {
    return at <= size && length <= size - at;
}

// The NT headers of an image buffer and its section table, or null when they do not lie
// whole in it or are not of this build's kind (machine bitness, optional header's size).
const IMAGE_NT_HEADERS* NtHeaders(const BYTE* image, DWORD size) {
    if (size < sizeof(IMAGE_DOS_HEADER)) return nullptr;
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)image;
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew < 0 || (dos->e_lfanew & 7)) return nullptr;
    DWORD at = (DWORD)dos->e_lfanew;
    if (!Within(at, sizeof(IMAGE_NT_HEADERS), size)) return nullptr;
    const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(image + at);
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC ||
        nt->FileHeader.SizeOfOptionalHeader != sizeof(IMAGE_OPTIONAL_HEADER) ||
        nt->FileHeader.NumberOfSections == 0 || nt->FileHeader.NumberOfSections > kMostSections)
        return nullptr;
    DWORD tableAt = at + (DWORD)sizeof(IMAGE_NT_HEADERS);
    if (!Within(tableAt, nt->FileHeader.NumberOfSections * (DWORD)sizeof(IMAGE_SECTION_HEADER), size))
        return nullptr;
    return nt;
}

const IMAGE_SECTION_HEADER* Sections(const IMAGE_NT_HEADERS* nt) {
    return (const IMAGE_SECTION_HEADER*)((const BYTE*)nt + sizeof(IMAGE_NT_HEADERS));
}

bool AllZero(const BYTE* bytes, DWORD length) {
    for (DWORD i = 0; i < length; ++i)
        if (bytes[i]) return false;
    return true;
}

// A pointer-sized value of an image buffer at any offset.
ULONG_PTR PointerAt(const BYTE* at) {
    ULONG_PTR value;
    CopyMemory(&value, at, sizeof value);
    return value;
}

// The places of the loaded image that the loader writes (relative virtual addresses): its
// relocations, marked a bit per byte, the import address table, the thread-storage index
// and the security cookie. Read from the loaded copy, each within its size.
struct LoaderPlaces {
    BYTE* relocations = nullptr;
    DWORD size = 0;
    DWORD importsAt = 0, importsSize = 0;
    DWORD indexAt = 0, indexSize = 0;
    DWORD cookieAt = 0, cookieSize = 0;

    LoaderPlaces() = default;
    LoaderPlaces(const LoaderPlaces&) = delete;
    LoaderPlaces& operator=(const LoaderPlaces&) = delete;
    ~LoaderPlaces() {
        if (relocations) HeapFree(GetProcessHeap(), 0, relocations);
    }

    bool Relocated(DWORD rva) const { return rva < size && (relocations[rva >> 3] & (1 << (rva & 7))); }
    bool Written(DWORD rva) const {
        return (rva - importsAt < importsSize) || (rva - indexAt < indexSize) ||
               (rva - cookieAt < cookieSize);
    }

    // The directory of that index in the loaded copy, when it lies whole in it and is at
    // least minimum bytes long; null otherwise.
    static const BYTE* Directory(const BYTE* loaded,
                                 DWORD loadedSize,
                                 const IMAGE_NT_HEADERS* nt,
                                 int index,
                                 DWORD minimum) {
        const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[index];
        if (entry.Size < minimum || !Within(entry.VirtualAddress, entry.Size, loadedSize) ||
            (entry.VirtualAddress & 3))
            return nullptr;
        return loaded + entry.VirtualAddress;
    }

    // The relative place of a virtual address the loader moved to base, when the value at
    // it lies within the image.
    static bool PlaceOf(ULONG_PTR address, ULONG_PTR base, DWORD length, DWORD loadedSize, DWORD* rva) {
        if (address < base || address - base > loadedSize) return false;
        *rva = (DWORD)(address - base);
        return Within(*rva, length, loadedSize);
    }

    bool Read(const BYTE* loaded, DWORD loadedSize, const IMAGE_NT_HEADERS* nt, ULONG_PTR base) {
        size = loadedSize;
        relocations = (BYTE*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size / 8 + 1);
        if (!relocations) return false;
        const IMAGE_DATA_DIRECTORY& table = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC];
        if (table.Size) {
            if (!Within(table.VirtualAddress, table.Size, loadedSize) || (table.VirtualAddress & 3))
                return false;
            for (DWORD done = 0; table.Size - done >= sizeof(IMAGE_BASE_RELOCATION);) {
                const IMAGE_BASE_RELOCATION* block =
                    (const IMAGE_BASE_RELOCATION*)(loaded + table.VirtualAddress + done);
                DWORD blockSize = block->SizeOfBlock;
                if (blockSize < sizeof *block || blockSize > table.Size - done || (blockSize & 3))
                    return false;
                const WORD* entries = (const WORD*)(block + 1);
                DWORD count = (blockSize - (DWORD)sizeof *block) / sizeof(WORD);
                for (DWORD i = 0; i < count; ++i) {
                    int type = entries[i] >> 12;
                    if (type == IMAGE_REL_BASED_ABSOLUTE) continue;
                    if (type != kPointerRelocation) return false;
                    // Summed wide: a block's page near the top of the address range never
                    // wraps around to a place low in the image.
                    ULONGLONG rva = (ULONGLONG)block->VirtualAddress + (entries[i] & 0xFFF);
                    if (rva < size) relocations[rva >> 3] |= (BYTE)(1 << (rva & 7));
                }
                done += blockSize;
            }
        }
        const IMAGE_DATA_DIRECTORY& iat = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IAT];
        if (iat.Size) {
            if (!Within(iat.VirtualAddress, iat.Size, loadedSize)) return false;
            importsAt = iat.VirtualAddress;
            importsSize = iat.Size;
        }
        // The loader writes the thread-storage index of the image where its directory says,
        // and the security cookie of the load configuration (addresses, moved to base there).
        if (const BYTE* tls =
                Directory(loaded, loadedSize, nt, IMAGE_DIRECTORY_ENTRY_TLS, sizeof(IMAGE_TLS_DIRECTORY))) {
            IMAGE_TLS_DIRECTORY directory;
            CopyMemory(&directory, tls, sizeof directory);
            if (PlaceOf((ULONG_PTR)directory.AddressOfIndex, base, sizeof(DWORD), loadedSize, &indexAt))
                indexSize = sizeof(DWORD);
        }
        constexpr DWORD kCookieEnd =
            offsetof(IMAGE_LOAD_CONFIG_DIRECTORY, SecurityCookie) + sizeof(ULONG_PTR);
        if (const BYTE* config =
                Directory(loaded, loadedSize, nt, IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG, kCookieEnd)) {
            DWORD ownSize;
            CopyMemory(&ownSize, config, sizeof ownSize);
            ULONG_PTR cookie = PointerAt(config + offsetof(IMAGE_LOAD_CONFIG_DIRECTORY, SecurityCookie));
            if (ownSize >= kCookieEnd && cookie &&
                PlaceOf(cookie, base, sizeof(ULONG_PTR), loadedSize, &cookieAt))
                cookieSize = sizeof(ULONG_PTR);
        }
        return true;
    }
};

// Whether length bytes of a section's file data are the loaded ones at rva: the loader's
// writes aside, every relocated value the file's value moved by delta.
bool SameAsLoaded(const BYTE* from,
                  const BYTE* at,
                  DWORD rva,
                  DWORD length,
                  const LoaderPlaces& places,
                  ULONG_PTR delta) {
    for (DWORD i = 0; i < length;) {
        if (places.Written(rva + i)) {
            ++i;
        } else if (places.Relocated(rva + i) && length - i >= sizeof(ULONG_PTR)) {
            if (PointerAt(from + i) + delta != PointerAt(at + i)) return false;
            i += sizeof(ULONG_PTR);
        } else {
            if (from[i] != at[i]) return false;
            ++i;
        }
    }
    return true;
}

// Whether the bytes from offset to the end of the file are exactly the certificate table
// the headers point to: after zeros up to its 8-byte boundary, a run of certificates, each
// 8-byte aligned, filling it to the end of the file.
bool OnlyCertificatesFrom(const BYTE* file, DWORD size, DWORD offset, const IMAGE_NT_HEADERS* nt) {
    const IMAGE_DATA_DIRECTORY& table = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY];
    if (offset == size) return table.VirtualAddress == 0 && table.Size == 0;
    DWORD start = table.VirtualAddress;  // a file offset, for this directory
    if (start < offset || start - offset >= 8 || (start & 7) || !Within(start, table.Size, size) ||
        table.Size != size - start || !AllZero(file + offset, start - offset))
        return false;
    for (DWORD at = start; at < size;) {
        DWORD length;
        if (size - at < 8) return false;
        CopyMemory(&length, file + at, sizeof length);
        if (length < 8 || length > size - at) return false;
        at += length;
        DWORD padding = (8 - (at & 7)) & 7;
        if (padding > size - at || !AllZero(file + at, padding)) return false;
        at += padding;
    }
    return true;
}

}  // namespace

DWORD MappedFileBytes(const IMAGE_SECTION_HEADER& section, DWORD alignment) {
    DWORD raw = section.SizeOfRawData, virtualSize = section.Misc.VirtualSize;
    if (!virtualSize || virtualSize >= raw || alignment == 0 || (alignment & (alignment - 1))) return raw;
    DWORD pages = virtualSize / alignment + (virtualSize % alignment != 0);
    return pages <= raw / alignment ? pages * alignment : raw;
}

bool IsLoadedImage(const BYTE* file, DWORD size, const BYTE* loaded, DWORD loadedSize, ULONG_PTR base) {
    const IMAGE_NT_HEADERS* nt = NtHeaders(file, size);
    const IMAGE_NT_HEADERS* loadedNt = NtHeaders(loaded, loadedSize);
    if (!nt || !loadedNt || nt->OptionalHeader.SizeOfImage != loadedSize) return false;
    DWORD headers = nt->OptionalHeader.SizeOfHeaders, alignment = nt->OptionalHeader.SectionAlignment;
    if (alignment == 0 || (alignment & (alignment - 1))) return false;
    DWORD tableEnd = (DWORD)((const BYTE*)Sections(nt) - file) +
                     nt->FileHeader.NumberOfSections * (DWORD)sizeof(IMAGE_SECTION_HEADER);
    if (headers < tableEnd || headers > size || headers > loadedSize) return false;
    // The headers as the file has them, but for the base the loader may have written there.
    DWORD baseAt = (DWORD)((const BYTE*)&nt->OptionalHeader.ImageBase - file);
    for (DWORD i = 0; i < headers; ++i)
        if ((i < baseAt || i - baseAt >= sizeof nt->OptionalHeader.ImageBase) && file[i] != loaded[i])
            return false;

    LoaderPlaces places;
    if (!places.Read(loaded, loadedSize, loadedNt, base)) return false;
    ULONG_PTR delta = base - (ULONG_PTR)nt->OptionalHeader.ImageBase;

    // The sections in the order of their data in the file, so that every byte between the
    // headers and the end of the last one is known: a section's, or a zero of a gap.
    const IMAGE_SECTION_HEADER* sections = Sections(nt);
    int count = nt->FileHeader.NumberOfSections;
    int order[kMostSections];
    for (int i = 0; i < count; ++i) {
        int j = i;
        for (; j > 0 && sections[order[j - 1]].PointerToRawData > sections[i].PointerToRawData; --j)
            order[j] = order[j - 1];
        order[j] = i;
    }
    DWORD end = headers;
    int compared = 0;
    for (int k = 0; k < count; ++k) {
        const IMAGE_SECTION_HEADER& section = sections[order[k]];
        DWORD raw = section.SizeOfRawData, at = section.PointerToRawData;
        if (raw == 0) continue;
        if (at < end || !Within(at, raw, size) || !AllZero(file + end, at - end)) return false;
        DWORD mapped = MappedFileBytes(section, nt->OptionalHeader.SectionAlignment);
        if (!Within(section.VirtualAddress, mapped, loadedSize) ||
            !SameAsLoaded(file + at, loaded + section.VirtualAddress, section.VirtualAddress, mapped, places,
                          delta) ||
            !AllZero(file + at + mapped, raw - mapped))
            return false;
        end = at + raw;
        ++compared;
    }
    return compared > 0 && OnlyCertificatesFrom(file, size, end, nt);
}
