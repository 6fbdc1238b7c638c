// The proof that the uninstaller's bytes are the image that runs: this test program's own
// file passes; the same file with a byte changed anywhere the loader does not write (any
// section, header padding, a section's padding), with anything after its sections but an
// exact certificate table, cut short, or another program's file does not.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "install/image_compare.h"
#include "install/own_image.h"
#include "support/fixtures.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes FileBytes(const std::string& path) {
    std::string text = fixture::ReadFileText(path);
    return Bytes(text.begin(), text.end());
}

Bytes OwnFile() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return FileBytes(path);
}

IMAGE_NT_HEADERS* Nt(Bytes& file) {
    return (IMAGE_NT_HEADERS*)(file.data() + ((IMAGE_DOS_HEADER*)file.data())->e_lfanew);
}

std::vector<IMAGE_SECTION_HEADER> SectionsOf(Bytes& file) {
    IMAGE_NT_HEADERS* nt = Nt(file);
    IMAGE_SECTION_HEADER* first = IMAGE_FIRST_SECTION(nt);
    return std::vector<IMAGE_SECTION_HEADER>(first, first + nt->FileHeader.NumberOfSections);
}

// Whether the loader writes at the relative address: the import address table, or the
// thread-storage index (relocated values change too, but by the base's move only).
bool LoaderWrites(Bytes& file, DWORD rva) {
    IMAGE_NT_HEADERS* nt = Nt(file);
    const IMAGE_DATA_DIRECTORY& iat = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IAT];
    if (rva >= iat.VirtualAddress && rva < iat.VirtualAddress + iat.Size) return true;
    const IMAGE_DATA_DIRECTORY& tlsEntry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS];
    if (!tlsEntry.Size) return false;
    auto* tls =
        (const IMAGE_TLS_DIRECTORY*)((const BYTE*)GetModuleHandleA(nullptr) + tlsEntry.VirtualAddress);
    DWORD index = (DWORD)((ULONG_PTR)tls->AddressOfIndex - (ULONG_PTR)GetModuleHandleA(nullptr));
    return rva >= index && rva < index + sizeof(DWORD);
}

// The file laid out as the loader lays it (headers, then each section's file data at its
// relative address), at its own image base: a loaded copy for the pure comparison.
Bytes LoadAsIs(Bytes& file) {
    IMAGE_NT_HEADERS* nt = Nt(file);
    Bytes loaded(nt->OptionalHeader.SizeOfImage);
    memcpy(loaded.data(), file.data(), nt->OptionalHeader.SizeOfHeaders);
    for (const IMAGE_SECTION_HEADER& s : SectionsOf(file)) {
        DWORD length = MappedFileBytes(s, nt->OptionalHeader.SectionAlignment);
        memcpy(loaded.data() + s.VirtualAddress, file.data() + s.PointerToRawData, length);
    }
    return loaded;
}

bool SameAsLoaded(const Bytes& file, const Bytes& loaded, ULONG_PTR base) {
    return IsLoadedImage(file.data(), (DWORD)file.size(), loaded.data(), (DWORD)loaded.size(), base);
}

TEST(OwnImage, OnlyEveryByteOfTheRunningImagesFilePasses) {
    Bytes file = OwnFile();
    ASSERT_GT(file.size(), 4096u);
    ASSERT_TRUE(IsMappedImage(file.data(), (DWORD)file.size()));

    // A byte of every section with file data, where the loader does not write: code,
    // read-only data, and the sections the program may write at run time (data, imports,
    // resources, thread storage) alike.
    int sectionsTried = 0;
    for (const IMAGE_SECTION_HEADER& s : SectionsOf(file)) {
        if (!s.SizeOfRawData) continue;
        std::string name((const char*)s.Name, strnlen((const char*)s.Name, 8));
        DWORD mapped = s.Misc.VirtualSize < s.SizeOfRawData ? s.Misc.VirtualSize : s.SizeOfRawData;
        // Where the virtual size ends short of the file data, the bytes up to the end of its
        // page are mapped too, and compared as the section's own.
        for (DWORD at : {(DWORD)0, mapped / 2, mapped - 1}) {
            if (LoaderWrites(file, s.VirtualAddress + at)) continue;
            SCOPED_TRACE(name + " + " + std::to_string(at));
            Bytes changed = file;
            changed[s.PointerToRawData + at] ^= 0x20;
            EXPECT_FALSE(IsMappedImage(changed.data(), (DWORD)changed.size()));
        }
        // Its bytes past the virtual size, where it has some.
        if (mapped < s.SizeOfRawData) {
            SCOPED_TRACE(name + " padding");
            Bytes changed = file;
            changed[s.PointerToRawData + s.SizeOfRawData - 1] = 0x90;
            EXPECT_FALSE(IsMappedImage(changed.data(), (DWORD)changed.size()));
        }
        ++sectionsTried;
    }
    EXPECT_GE(sectionsTried, 8);  // .text .data .rdata .pdata .xdata .idata .CRT .tls .rsrc .reloc

    IMAGE_NT_HEADERS* nt = Nt(file);
    DWORD tableEnd = (DWORD)((BYTE*)IMAGE_FIRST_SECTION(nt) - file.data()) +
                     nt->FileHeader.NumberOfSections * sizeof(IMAGE_SECTION_HEADER);
    struct Case {
        const char* label;
        Bytes bytes;
    } cases[] = {
        {"a header field", file},
        {"header padding", file},
        {"a tail of 16 bytes", file},
        {"a tail of one zero", file},
        {"cut short", Bytes(file.begin(), file.begin() + file.size() / 2)},
        {"100 bytes", Bytes(file.begin(), file.begin() + 100)},
        {"empty", Bytes()},
        {"another program", FileBytes(INSTALLER_EXE)},
    };
    Nt(cases[0].bytes)->FileHeader.TimeDateStamp ^= 1;
    ASSERT_LT(tableEnd, nt->OptionalHeader.SizeOfHeaders);
    cases[1].bytes[nt->OptionalHeader.SizeOfHeaders - 1] = 1;
    cases[2].bytes.insert(cases[2].bytes.end(), 16, 'x');
    cases[3].bytes.push_back(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(IsMappedImage(c.bytes.data(), (DWORD)c.bytes.size()));
    }
}

// After the sections, only the certificate table the headers point to: checked against a
// copy laid out from the same headers, so that only the tail differs.
TEST(OwnImage, AfterTheSectionsOnlyTheCertificateTableTheHeadersPointTo) {
    Bytes file = OwnFile();
    while (file.size() % 8)
        file.push_back(0);  // sections end on the file alignment
    const DWORD start = (DWORD)file.size();
    // Two certificates: 13 bytes (padded to 16) and 24.
    auto certificate = [](DWORD length) {
        Bytes c(length, 0x5A);
        memcpy(c.data(), &length, 4);
        c[4] = 0x00, c[5] = 0x02, c[6] = 0x02, c[7] = 0x00;  // revision 2.0, PKCS#7 signed data
        return c;
    };
    Bytes table = certificate(13);
    table.resize(16, 0);
    Bytes second = certificate(24);
    table.insert(table.end(), second.begin(), second.end());
    auto signedWith = [&](DWORD pointer, DWORD size, const Bytes& tail) {
        Bytes f = file;
        auto& entry = Nt(f)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY];
        entry.VirtualAddress = pointer;
        entry.Size = size;
        f.insert(f.end(), tail.begin(), tail.end());
        return f;
    };
    Bytes good = signedWith(start, (DWORD)table.size(), table);
    Bytes loaded = LoadAsIs(good);
    ULONG_PTR base = (ULONG_PTR)Nt(good)->OptionalHeader.ImageBase;
    EXPECT_TRUE(SameAsLoaded(good, loaded, base));

    Bytes longer = good;
    longer.push_back(0);
    Bytes badLength = good;
    DWORD huge = 0x7FFFFFF0;
    memcpy(badLength.data() + start + 16, &huge, 4);
    Bytes shortLength = good;
    DWORD four = 4;
    memcpy(shortLength.data() + start, &four, 4);
    Bytes dirtyPadding = good;
    dirtyPadding[start + 14] = 1;
    struct {
        const char* label;
        Bytes file;
    } cases[] = {
        {"a byte after the table", longer},
        {"a certificate longer than the table", badLength},
        {"a certificate shorter than its header", shortLength},
        {"padding between certificates not zero", dirtyPadding},
        {"the pointer 8 bytes late", signedWith(start + 8, (DWORD)table.size() - 8, table)},
        {"the pointer 8 bytes early", signedWith(start - 8, (DWORD)table.size() + 8, table)},
        {"the size one short", signedWith(start, (DWORD)table.size() - 1, table)},
        {"no pointer", signedWith(0, 0, table)},
        {"a pointer and no table", signedWith(start, (DWORD)table.size(), Bytes())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Laid out from its own headers: the tail is all that can differ.
        Bytes copy = c.file;
        EXPECT_FALSE(SameAsLoaded(c.file, LoadAsIs(copy), base));
    }
}

// The file laid out as LoadAsIs does, then moved to base as the loader moves it: every
// place its relocation table names gets base - ImageBase added. The relative addresses of
// the places moved, in order.
Bytes LoadMoved(Bytes& file, ULONG_PTR base, std::vector<DWORD>* moved) {
    Bytes loaded = LoadAsIs(file);
    IMAGE_NT_HEADERS* nt = Nt(file);
    ULONG_PTR delta = base - (ULONG_PTR)nt->OptionalHeader.ImageBase;
    const IMAGE_DATA_DIRECTORY& table = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC];
    for (DWORD done = 0; done + sizeof(IMAGE_BASE_RELOCATION) <= table.Size;) {
        auto* block = (const IMAGE_BASE_RELOCATION*)(loaded.data() + table.VirtualAddress + done);
        auto* entries = (const WORD*)(block + 1);
        for (DWORD i = 0; i < (block->SizeOfBlock - sizeof *block) / 2; ++i) {
            if (entries[i] >> 12 == IMAGE_REL_BASED_ABSOLUTE) continue;
            DWORD rva = block->VirtualAddress + (entries[i] & 0xFFF);
            ULONG_PTR value;
            memcpy(&value, loaded.data() + rva, sizeof value);
            value += delta;
            memcpy(loaded.data() + rva, &value, sizeof value);
            moved->push_back(rva);
        }
        done += block->SizeOfBlock;
    }
    return loaded;
}

// Windows loads the setup (built for a random base) elsewhere than its image base every
// time: the file passes against the image moved there, and fails where a moved value, or
// the base itself, is not what the move makes of it.
TEST(OwnImage, AnImageMovedByTheLoaderIsTheFileWithItsRelocations) {
    Bytes setup = FileBytes(INSTALLER_EXE);
    ULONG_PTR base = (ULONG_PTR)Nt(setup)->OptionalHeader.ImageBase + 0x7230000;
    std::vector<DWORD> moved;
    Bytes loaded = LoadMoved(setup, base, &moved);
    ASSERT_GT(moved.size(), 10u);
    EXPECT_TRUE(SameAsLoaded(setup, loaded, base));
    EXPECT_FALSE(SameAsLoaded(setup, loaded, base + 0x10000));
    EXPECT_FALSE(SameAsLoaded(setup, LoadAsIs(setup), base));
    for (size_t i : {(size_t)0, moved.size() / 2, moved.size() - 1}) {
        SCOPED_TRACE(moved[i]);
        Bytes changed = loaded;
        changed[moved[i] + 1] ^= 0x01;
        EXPECT_FALSE(SameAsLoaded(setup, changed, base));
    }
}

// What HoldOwnImage holds reads back as the file, and nobody may replace or rename it while
// it is held.
TEST(OwnImage, TheHeldFileReadsBackAndCannotBeReplaced) {
    ASSERT_TRUE(HoldOwnImage());
    DWORD size = 0;
    BYTE* bytes = ReadOwnImage(&size);
    ASSERT_NE(nullptr, bytes);
    Bytes file = OwnFile();
    EXPECT_EQ(file, Bytes(bytes, bytes + size));
    HeapFree(GetProcessHeap(), 0, bytes);
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    HANDLE writer = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, writer);
    HANDLE renamer = CreateFileA(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, renamer);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    if (renamer != INVALID_HANDLE_VALUE) CloseHandle(renamer);
    ReleaseOwnImage();
    DWORD none = 0;
    EXPECT_EQ(nullptr, ReadOwnImage(&none));
    EXPECT_TRUE(HoldOwnImage());
}

}  // namespace
