// The built executables as the loader sees them: hardening flags and what they import.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "installer_driver.h"
#include "support/fixtures.h"

namespace {

// The parts of a PE file the checks need, read straight from its bytes.
struct PeImage {
    std::string bytes;
    const IMAGE_NT_HEADERS32* nt32 = nullptr;
    const IMAGE_NT_HEADERS64* nt64 = nullptr;

    bool Load(const std::string& path) {
        bytes = fixture::ReadFileText(path);
        if (bytes.size() < sizeof(IMAGE_DOS_HEADER)) return false;
        auto dos = (const IMAGE_DOS_HEADER*)bytes.data();
        if (dos->e_magic != IMAGE_DOS_SIGNATURE || (size_t)dos->e_lfanew + 512 > bytes.size()) return false;
        auto nt = (const IMAGE_NT_HEADERS32*)(bytes.data() + dos->e_lfanew);
        if (nt->Signature != IMAGE_NT_SIGNATURE) return false;
        if (nt->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC)
            nt64 = (const IMAGE_NT_HEADERS64*)nt;
        else
            nt32 = nt;
        return true;
    }
    WORD Machine() const { return nt64 ? nt64->FileHeader.Machine : nt32->FileHeader.Machine; }
    WORD DllCharacteristics() const {
        return nt64 ? nt64->OptionalHeader.DllCharacteristics : nt32->OptionalHeader.DllCharacteristics;
    }
    IMAGE_DATA_DIRECTORY Directory(int index) const {
        return nt64 ? nt64->OptionalHeader.DataDirectory[index] : nt32->OptionalHeader.DataDirectory[index];
    }
    const IMAGE_SECTION_HEADER* Sections(int* count) const {
        const IMAGE_FILE_HEADER& file = nt64 ? nt64->FileHeader : nt32->FileHeader;
        *count = file.NumberOfSections;
        const char* optional = nt64 ? (const char*)&nt64->OptionalHeader : (const char*)&nt32->OptionalHeader;
        return (const IMAGE_SECTION_HEADER*)(optional + file.SizeOfOptionalHeader);
    }
    // File offset of a virtual address, or 0 when no section holds it.
    size_t Offset(DWORD rva) const {
        int count = 0;
        const IMAGE_SECTION_HEADER* s = Sections(&count);
        for (int i = 0; i < count; ++i)
            if (rva >= s[i].VirtualAddress && rva < s[i].VirtualAddress + std::max(s[i].Misc.VirtualSize, s[i].SizeOfRawData))
                return rva - s[i].VirtualAddress + s[i].PointerToRawData;
        return 0;
    }
    // Lower-cased names of the DLLs in the import table (delay-load table included).
    std::set<std::string> Imports() const {
        std::set<std::string> names;
        auto add = [&](DWORD nameRva) {
            size_t at = Offset(nameRva);
            if (!at || at >= bytes.size()) return;
            std::string name(bytes.c_str() + at);
            for (char& c : name) c = (char)tolower((unsigned char)c);
            names.insert(name);
        };
        IMAGE_DATA_DIRECTORY imports = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
        for (size_t at = Offset(imports.VirtualAddress); imports.Size && at + sizeof(IMAGE_IMPORT_DESCRIPTOR) <= bytes.size();
             at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            auto d = (const IMAGE_IMPORT_DESCRIPTOR*)(bytes.data() + at);
            if (!d->Name) break;
            add(d->Name);
        }
        IMAGE_DATA_DIRECTORY delayed = Directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT);
        for (size_t at = Offset(delayed.VirtualAddress); delayed.Size && at + 32 <= bytes.size(); at += 32) {
            DWORD nameRva = *(const DWORD*)(bytes.data() + at + 4);
            if (!nameRva) break;
            add(nameRva);
        }
        return names;
    }
    // The names of the functions imported by name.
    std::vector<std::string> ImportedFunctions() const {
        std::vector<std::string> names;
        IMAGE_DATA_DIRECTORY imports = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
        const size_t pointer = nt64 ? 8 : 4;
        for (size_t at = Offset(imports.VirtualAddress); imports.Size && at + sizeof(IMAGE_IMPORT_DESCRIPTOR) <= bytes.size();
             at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            auto d = (const IMAGE_IMPORT_DESCRIPTOR*)(bytes.data() + at);
            if (!d->Name) break;
            size_t thunk = Offset(d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk);
            for (; thunk && thunk + pointer <= bytes.size(); thunk += pointer) {
                ULONGLONG entry = nt64 ? *(const ULONGLONG*)(bytes.data() + thunk) : *(const DWORD*)(bytes.data() + thunk);
                if (!entry) break;
                if (entry & (nt64 ? IMAGE_ORDINAL_FLAG64 : IMAGE_ORDINAL_FLAG32)) continue;
                size_t name = Offset((DWORD)entry);
                if (name && name + 2 < bytes.size()) names.push_back(bytes.c_str() + name + 2);
            }
        }
        return names;
    }
};

struct Build {
    const char* path;
    WORD machine;
    WORD flags;  // DllCharacteristics that must be set
};

const Build kBuilds[] = {
    {RELEASE_EXE, IMAGE_FILE_MACHINE_I386, IMAGE_DLLCHARACTERISTICS_NX_COMPAT | IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE},
    {INSTALLER_EXE, IMAGE_FILE_MACHINE_AMD64,
     IMAGE_DLLCHARACTERISTICS_NX_COMPAT | IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE |
         IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA},
};

TEST(ExecutableImage, BothBuildsAreNxAndAslrWithRelocations) {
    for (const Build& build : kBuilds) {
        SCOPED_TRACE(build.path);
        PeImage image;
        ASSERT_TRUE(image.Load(driver::WinePath(build.path)));
        EXPECT_EQ(build.machine, image.Machine());
        EXPECT_EQ(build.flags, image.DllCharacteristics() & build.flags);
        // A random base needs relocations to move the image; stripped ones pin it.
        EXPECT_GT(image.Directory(IMAGE_DIRECTORY_ENTRY_BASERELOC).Size, 8u);
    }
}

// Static imports resolve before the program's first line runs, so they must all be
// system DLLs that Windows loads from its own folder; the shell is loaded on demand.
TEST(ExecutableImage, ImportsOnlyCoreSystemDllsAndNotTheShell) {
    const std::set<std::string> allowed = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll",
                                           "msvcrt.dll"};
    for (const Build& build : kBuilds) {
        SCOPED_TRACE(build.path);
        PeImage image;
        ASSERT_TRUE(image.Load(driver::WinePath(build.path)));
        std::set<std::string> imports = image.Imports();
        EXPECT_TRUE(imports.count("kernel32.dll"));
        for (const std::string& name : imports)
            EXPECT_TRUE(allowed.count(name)) << name << " is imported";
    }
}

// Every call that takes a text of the user's (file, registry, drawing, message box, dialog,
// shell) is its Unicode form: an ANSI form passes a folder name through the code page and
// loses every character the code page cannot show.
TEST(ExecutableImage, ImportsNoAnsiFormOfACallThatTakesText) {
    // What takes no text of the user's: the C runtime's start-up (the 32-bit one also looks
    // for its unwinder's DLL by a fixed name), the byte length of a UTF-8 log line, the
    // comparison of the cabinet's own ASCII name.
    const std::set<std::string> bytesOnly = {"GetStartupInfoA", "GetModuleHandleA", "LoadLibraryA", "lstrlenA",
                                             "lstrcmpA"};
    for (const Build& build : kBuilds) {
        SCOPED_TRACE(build.path);
        PeImage image;
        ASSERT_TRUE(image.Load(driver::WinePath(build.path)));
        std::vector<std::string> functions = image.ImportedFunctions();
        for (const char* wide : {"CreateFileW", "RegOpenKeyExW", "RegSetValueExW", "TextOutW", "MessageBoxW",
                                 "DialogBoxParamW", "GetFullPathNameW", "GetCommandLineW"})
            EXPECT_NE(functions.end(), std::find(functions.begin(), functions.end(), wide)) << wide;
        for (const std::string& name : functions) {
            bool ansi = name.size() > 2 && name.back() == 'A' && (islower((unsigned char)name[name.size() - 2]) ||
                                                                  isdigit((unsigned char)name[name.size() - 2]));
            EXPECT_TRUE(!ansi || bytesOnly.count(name)) << name << " is imported";
        }
    }
}

// What Windows shows in the file's properties, and the manifest's version, from the settings.
TEST(ExecutableImage, BothBuildsCarryVersionInformationFromTheSettings) {
    struct {
        const char* path;
        const char* original;
    } builds[] = {{RELEASE_EXE, "VellucentSetup.exe"}, {INSTALLER_EXE, "VellucentSetup-x64.exe"}};
    for (const auto& build : builds) {
        SCOPED_TRACE(build.path);
        std::string path = driver::WinePath(build.path);
        DWORD handle = 0, size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        ASSERT_GT(size, 0u);
        std::vector<char> block(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueA(block.data(), "\\", (void**)&fixed, &length));
        char numbers[64];
        wsprintfA(numbers, "%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                  HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
        EXPECT_STREQ(PRODUCT_VERSION_FULL, numbers);
        EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
        EXPECT_EQ((DWORD)VFT_APP, fixed->dwFileType);
        const std::pair<const char*, std::string> strings[] = {
            {"CompanyName", VENDOR_COMPANY},       {"FileDescription", std::string(PRODUCT_NAME) + " setup"},
            {"FileVersion", PRODUCT_VERSION_FULL}, {"ProductName", PRODUCT_NAME},
            {"ProductVersion", PRODUCT_VERSION_FULL}, {"LegalCopyright", LEGAL_COPYRIGHT},
            {"OriginalFilename", build.original},
        };
        for (const auto& entry : strings) {
            char* text = nullptr;
            std::string query = std::string("\\StringFileInfo\\040904B0\\") + entry.first;
            ASSERT_TRUE(VerQueryValueA(block.data(), query.c_str(), (void**)&text, &length)) << entry.first;
            EXPECT_EQ(entry.second, std::string(text)) << entry.first;
        }
        HMODULE exe = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, exe);
        HRSRC manifest = FindResourceA(exe, MAKEINTRESOURCEA(1), (LPCSTR)RT_MANIFEST);
        ASSERT_NE(nullptr, manifest);
        std::string text((const char*)LockResource(LoadResource(exe, manifest)), SizeofResource(exe, manifest));
        FreeLibrary(exe);
        EXPECT_NE(std::string::npos, text.find(std::string("version=\"") + PRODUCT_VERSION_FULL + "\"")) << text;
        EXPECT_NE(std::string::npos, text.find("level=\"requireAdministrator\""));
    }
}

}  // namespace
