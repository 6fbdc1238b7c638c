// The check that the uninstaller's bytes are the image that runs: this test program's own
// file passes; the same file with a byte changed in its code, its read-only data or its
// headers, cut short, or another program's file does not.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/own_image.h"
#include "support/fixtures.h"

namespace {

std::vector<BYTE> OwnFile() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text = fixture::ReadFileText(path);
    return std::vector<BYTE>(text.begin(), text.end());
}

// The file offset of the first section whose name starts with the text.
DWORD SectionOffset(const std::vector<BYTE>& file, const char* name) {
    auto* dos = (const IMAGE_DOS_HEADER*)file.data();
    auto* nt = (const IMAGE_NT_HEADERS*)(file.data() + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section)
        if (strncmp((const char*)section->Name, name, strlen(name)) == 0) return section->PointerToRawData;
    return 0;
}

TEST(OwnImage, OnlyTheFileOfTheRunningImagePasses) {
    HMODULE self = GetModuleHandleA(nullptr);
    std::vector<BYTE> file = OwnFile();
    ASSERT_GT(file.size(), 4096u);
    EXPECT_TRUE(IsMappedImage(file.data(), (DWORD)file.size(), self));

    DWORD text = SectionOffset(file, ".text"), rdata = SectionOffset(file, ".rdata");
    ASSERT_NE(0u, text);
    ASSERT_NE(0u, rdata);
    auto* dos = (const IMAGE_DOS_HEADER*)file.data();
    struct {
        const char* label;
        DWORD offset;
    } changes[] = {{"code", text + 100}, {"read-only data", rdata + 16}, {"headers", (DWORD)dos->e_lfanew + 8}};
    for (const auto& c : changes) {
        SCOPED_TRACE(c.label);
        std::vector<BYTE> changed = file;
        changed[c.offset] ^= 0x01;
        EXPECT_FALSE(IsMappedImage(changed.data(), (DWORD)changed.size(), self));
    }
    EXPECT_FALSE(IsMappedImage(file.data(), (DWORD)file.size() / 2, self));
    EXPECT_FALSE(IsMappedImage(file.data(), 64, self));
    std::string other = fixture::ReadFileText(INSTALLER_EXE);
    EXPECT_FALSE(IsMappedImage((const BYTE*)other.data(), (DWORD)other.size(), self));
}

// What HoldOwnImage holds reads back as the file, and nobody may replace or rename it while
// it is held.
TEST(OwnImage, TheHeldFileReadsBackAndCannotBeReplaced) {
    ASSERT_TRUE(HoldOwnImage());
    DWORD size = 0;
    BYTE* bytes = ReadOwnImage(&size);
    ASSERT_NE(nullptr, bytes);
    std::vector<BYTE> file = OwnFile();
    EXPECT_EQ(file, std::vector<BYTE>(bytes, bytes + size));
    HeapFree(GetProcessHeap(), 0, bytes);
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    HANDLE writer = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, writer);
    HANDLE renamer = CreateFileA(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, renamer);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    if (renamer != INVALID_HANDLE_VALUE) CloseHandle(renamer);
    ReleaseOwnImage();
    DWORD none = 0;
    EXPECT_EQ(nullptr, ReadOwnImage(&none));
}

}  // namespace
