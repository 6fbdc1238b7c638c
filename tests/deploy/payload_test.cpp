#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "deploy/payload.h"
#include "deploy/payload_archive.h"
#include "deploy/variant_rule.h"
#include "discovery/candidates.h"
#include "support/fixtures.h"

namespace {

const char kRoot[] = "C:\\vtp";
const char kTarget[] = "C:\\vtp\\Plugins\\Quillane\\";

std::string Sample(const char* path) { return fixture::ReadFileText(path); }

// Byte equality without printing whole modules on failure.
::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual) {
    if (!expected.empty() && expected == actual) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected.size() << " bytes, got " << actual.size()
                                         << (expected.size() == actual.size() ? " (content differs)" : "");
}

// Machine field of a PE file's header.
unsigned PeMachine(const std::string& image) {
    if (image.size() < 0x40) return 0;
    unsigned offset = *(const unsigned*)(image.data() + 0x3C);
    if (image.size() < offset + 6) return 0;
    return *(const unsigned short*)(image.data() + offset + 4);
}

const std::vector<std::string> kPairNames = {"Vellucent2(X64).8bf", "Vellucent2.8bf"};

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(fixture::W(folder + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fixture::U(fd.cFileName));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

class DeployTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_folders.Reset();
        g_deploy.Reset();
        g_deploy.module = GetModuleHandleA(nullptr);
        g_deploy.compressedBuilds = 1;  // this test carries the setup's own stored builds
        fixture::RemoveTree(kRoot);
        ASSERT_TRUE(fixture::MakeDirs(kTarget));
        fixture::SetText(g_deploy.targetFolder, kTarget);
    }
    void TearDown() override {
        fixture::RemoveTree(kRoot);
        fixture::DeleteKey(HKEY_CURRENT_USER, "Software\\Quillane\\Pencilore");
        fixture::DeleteKey(HKEY_CURRENT_USER, "Software\\Quillane\\Weftwise");
    }
    static void DeployAll(const std::string& folder) {
        VariantList list = PayloadTypesFor(fixture::W(folder).c_str());
        for (int i = 0; i < list.count; ++i) DeployPayloadType(list.types[i]);
    }
};

TEST_F(DeployTest, WritesBothBuildsByteForByte) {
    DeployAll(kTarget);
    std::string x64 = fixture::ReadFileText(std::string(kTarget) + "Vellucent2(X64).8bf");
    std::string x86 = fixture::ReadFileText(std::string(kTarget) + "Vellucent2.8bf");
    EXPECT_TRUE(SameBytes(Sample(SAMPLE_64), x64));
    EXPECT_TRUE(SameBytes(Sample(SAMPLE_32), x86));
    EXPECT_EQ(0x8664u, PeMachine(x64));
    EXPECT_EQ(0x14Cu, PeMachine(x86));
    EXPECT_EQ(2, g_deploy.outcome.written);
    EXPECT_EQ(0, g_deploy.outcome.failed);
    EXPECT_EQ(2u, FilesIn(kTarget).size());  // no temporary file left
}

// A folder named in any script, an emoji (a surrogate pair) included, gets both builds
// under its exact name.
TEST_F(DeployTest, WritesIntoAFolderNamedInAnyScript) {
    const std::string folder = std::string(kRoot) + "\\\u03a8 \u76ee\u5f55\\\u0394 \U0001F600\\";
    ASSERT_TRUE(fixture::MakeDirs(folder));
    fixture::SetText(g_deploy.targetFolder, folder);
    DeployAll(folder);
    EXPECT_EQ(2, g_deploy.outcome.written);
    EXPECT_EQ((std::vector<std::string>{"Vellucent2(X64).8bf", "Vellucent2.8bf"}), FilesIn(folder));
    EXPECT_TRUE(SameBytes(Sample(SAMPLE_32), fixture::ReadFileText(folder + "Vellucent2.8bf")));
    EXPECT_EQ(folder + "Vellucent2(X64).8bf", fixture::U(g_deploy.outcome.files[0].path));
}

TEST_F(DeployTest, WritesInTheOrderOfTheVariantList) {
    // The 32-bit file is read-only, so the first failure names the file written second.
    std::string x86 = std::string(kTarget) + "Vellucent2.8bf";
    fixture::WriteFileText(x86, "old");
    SetFileAttributesA(x86.c_str(), FILE_ATTRIBUTE_READONLY);
    std::string blocker = std::string(kTarget) + "Vellucent2(X64).8bf";
    fixture::MakeDirs(blocker);  // a folder where the 64-bit file belongs
    DeployAll(kTarget);
    EXPECT_EQ(2, g_deploy.outcome.failed);
    EXPECT_EQ(std::string(blocker.c_str()), fixture::U(g_deploy.outcome.firstFailure));
}

TEST_F(DeployTest, ReadOnlyFileStaysAndTheOtherIsWritten) {
    std::string x86 = std::string(kTarget) + "Vellucent2.8bf";
    fixture::WriteFileText(x86, "old");
    SetFileAttributesA(x86.c_str(), FILE_ATTRIBUTE_READONLY);
    DeployAll(kTarget);
    EXPECT_EQ("old", fixture::ReadFileText(x86));
    EXPECT_TRUE(SameBytes(Sample(SAMPLE_64), fixture::ReadFileText(std::string(kTarget) + "Vellucent2(X64).8bf")));
    EXPECT_EQ(1, g_deploy.outcome.written);
    EXPECT_EQ(1, g_deploy.outcome.failed);
    EXPECT_EQ(std::string(x86.c_str()), fixture::U(g_deploy.outcome.firstFailure));
    EXPECT_EQ(2u, FilesIn(kTarget).size());
}

TEST_F(DeployTest, FileHeldOpenByAnEditorStaysAndNoTemporaryIsLeft) {
    std::string x64 = std::string(kTarget) + "Vellucent2(X64).8bf";
    fixture::WriteFileText(x64, "in use");
    HANDLE held = CreateFileA(x64.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    DeployAll(kTarget);
    CloseHandle(held);
    EXPECT_EQ("in use", fixture::ReadFileText(x64));
    EXPECT_EQ(1, g_deploy.outcome.failed);
    EXPECT_EQ(std::string(x64.c_str()), fixture::U(g_deploy.outcome.firstFailure));
    EXPECT_EQ((std::vector<std::string>{"Vellucent2(X64).8bf", "Vellucent2.8bf"}), FilesIn(kTarget));
}

TEST_F(DeployTest, ReplacesAnExistingWritableCopy) {
    std::string x86 = std::string(kTarget) + "Vellucent2.8bf";
    fixture::WriteFileText(x86, std::string(100000, 'z'));  // longer than the new file
    DeployPayloadType(kPayload32);
    EXPECT_TRUE(SameBytes(Sample(SAMPLE_32), fixture::ReadFileText(x86)));
}

TEST_F(DeployTest, MissingFolderFailsAndIsReported) {
    fixture::SetText(g_deploy.targetFolder, "C:\\vtp\\missing\\");
    DeployAll(fixture::U(g_deploy.targetFolder));
    EXPECT_EQ(0, g_deploy.outcome.written);
    EXPECT_EQ(2, g_deploy.outcome.failed);
    EXPECT_EQ(std::string("C:\\vtp\\missing\\Vellucent2(X64).8bf"), fixture::U(g_deploy.outcome.firstFailure));
}

TEST_F(DeployTest, ExclusionIsACaseSensitiveSubstringOfTheFileName) {
    AddExclusion(L"vellucent");
    AddExclusion(L"VELLUCENT");
    DeployAll(kTarget);
    EXPECT_EQ(2u, FilesIn(kTarget).size());

    fixture::RemoveTree(kRoot);
    fixture::MakeDirs(kTarget);
    g_deploy.Reset();
    fixture::SetText(g_deploy.targetFolder, kTarget);
    AddExclusion(L"Vellucent");
    DeployAll(kTarget);
    EXPECT_TRUE(FilesIn(kTarget).empty());
    EXPECT_EQ(0, g_deploy.outcome.failed);
}

TEST_F(DeployTest, ExclusionListHoldsTwentyNames) {
    for (int i = 0; i < 20; ++i) AddExclusion(fixture::W("name" + std::to_string(i)).c_str());
    AddExclusion(L"Vellucent");  // the 21st is dropped
    EXPECT_EQ(std::string("name19"), fixture::U(g_folders.exclusions[19].path));
    DeployAll(kTarget);
    EXPECT_EQ(2u, FilesIn(kTarget).size());
}

// Files of the user's that look like temporary files, or are named as the old fixed
// temporary name was, are never opened, replaced or removed; the plug-ins land whole and
// nothing else is left behind.
TEST_F(DeployTest, TemporaryFilesNeverTouchTheUsersFiles) {
    const std::string target = kTarget;
    fixture::WriteFileText(target + "Vellucent2.8bf.tmp", "mine");
    SetFileAttributesA((target + "Vellucent2.8bf.tmp").c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(fixture::MakeDirs(target + "Vellucent2(X64).8bf.tmp"));
    fixture::WriteFileText(target + "~", "tilde");
    DeployAll(kTarget);
    EXPECT_EQ(0, g_deploy.outcome.failed);
    EXPECT_EQ("mine", fixture::ReadFileText(target + "Vellucent2.8bf.tmp"));
    EXPECT_EQ("tilde", fixture::ReadFileText(target + "~"));
    EXPECT_TRUE(fixture::Exists(target + "Vellucent2(X64).8bf.tmp\\"));
    EXPECT_EQ((std::vector<std::string>{"Vellucent2(X64).8bf", "Vellucent2.8bf", "Vellucent2.8bf.tmp", "~"}),
              FilesIn(kTarget));
    // The installed plug-in takes no attribute from anything that lay there.
    EXPECT_EQ(0u, GetFileAttributesA((target + "Vellucent2.8bf").c_str()) & FILE_ATTRIBUTE_READONLY);
}

// The temporary file is never longer than the plug-in's name, so a plug-in whose path fits
// Windows' limit is written; one that does not fit is refused as too long, and nothing is
// left behind either way.
TEST_F(DeployTest, PathsUpToTheLimitAreWrittenLongerOnesRefusedAsTooLong) {
    const std::string x64Name = "Vellucent2(X64).8bf";
    for (int length : {250, 258, 259, 260, 270}) {
        SCOPED_TRACE(length);
        fixture::RemoveTree(kRoot);
        // C:\vtp\ then a folder whose name makes the 64-bit plug-in's path this long.
        std::string folder = std::string(kRoot) + "\\";
        folder += std::string(length - folder.size() - 1 - x64Name.size(), 'p') + "\\";
        ASSERT_TRUE(fixture::MakeDirs(folder));
        fixture::SetText(g_deploy.targetFolder, folder.c_str());
        g_deploy.outcome.Clear();
        DeployPayloadType(kPayload64);
        ASSERT_EQ((size_t)length, folder.size() + x64Name.size());
        if (length <= 259) {
            EXPECT_EQ(1, g_deploy.outcome.written);
            EXPECT_EQ(std::vector<std::string>{x64Name}, FilesIn(folder));
        } else {
            EXPECT_EQ(1, g_deploy.outcome.failed);
            EXPECT_EQ(kDeployPathTooLong, g_deploy.outcome.firstReason);
            EXPECT_EQ(folder + x64Name, fixture::U(g_deploy.outcome.firstFailure));
            EXPECT_TRUE(FilesIn(folder).empty());
        }
    }
}

// A build the module does not carry is a failure, named by the file it would have been.
TEST_F(DeployTest, AMissingBuildIsRecordedAsAFailure) {
    g_deploy.module = GetModuleHandleA("kernel32.dll");  // no payload types at all
    DeployAll(kTarget);
    EXPECT_EQ(0, g_deploy.outcome.written);
    EXPECT_EQ(2, g_deploy.outcome.failed);
    EXPECT_EQ(kDeployBuildMissing, g_deploy.outcome.firstReason);
    EXPECT_EQ(std::string(kTarget) + "Vellucent2(X64).8bf", fixture::U(g_deploy.outcome.firstFailure));
    EXPECT_TRUE(FilesIn(kTarget).empty());
}

// A resource that cannot be loaded ends its type's enumeration and is recorded; the next
// type still deploys.
TEST_F(DeployTest, AnUnloadableResourceEndsItsTypeAndTheNextTypeStillDeploys) {
    HMODULE broken = LoadLibraryExA(BROKEN_PAYLOAD, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, broken);
    g_deploy.module = broken;
    g_deploy.compressedBuilds = 0;  // a module of raw resources
    DeployPayloadType(kPayload32);
    DeployPayloadType(kPayload64);
    FreeLibrary(broken);
    EXPECT_EQ(1, g_deploy.outcome.written);
    EXPECT_EQ(1, g_deploy.outcome.failed);
    EXPECT_EQ(kDeployBuildMissing, g_deploy.outcome.firstReason);
    EXPECT_EQ(std::string(kTarget) + "A Empty.8bf", fixture::U(g_deploy.outcome.firstFailure));
    EXPECT_EQ(std::vector<std::string>{"Vellucent2(X64).8bf"}, FilesIn(kTarget));
    // Resource script numbers are 16-bit words.
    EXPECT_EQ(std::string("\x04\0\x05\0\x06\0", 6), fixture::ReadFileText(std::string(kTarget) + "Vellucent2(X64).8bf"));
}

// The list ends at its first empty slot: a name behind it excludes nothing.
TEST_F(DeployTest, ExclusionsBehindAnEmptySlotAreNotConsulted) {
    fixture::SetText(g_folders.exclusions[1].path, "Vellucent");
    DeployAll(kTarget);
    EXPECT_EQ(2, g_deploy.outcome.written);
    EXPECT_EQ(kPairNames, FilesIn(kTarget));
}

// However often it is asked, a component is recorded once.
TEST_F(DeployTest, AnExclusionIsRecordedOnce) {
    for (int press = 0; press < 3; ++press) AddExclusion(L"Vellucent");
    EXPECT_EQ(std::string("Vellucent"), fixture::U(g_folders.exclusions[0].path));
    EXPECT_EQ(std::string(""), fixture::U(g_folders.exclusions[1].path));
    ClearExclusions();
    EXPECT_EQ(std::string(""), fixture::U(g_folders.exclusions[0].path));
}

// Presets come from a resource-only module: Sketches and Bouquets under 3000; under 3001
// a short Patterns blob, a name with two markers, and a ".BIN" that is a plain file.
class PresetTest : public DeployTest {
protected:
    void SetUp() override {
        DeployTest::SetUp();
        fixture::DeleteKey(HKEY_CURRENT_USER, "Software\\Quillane\\Pencilore");
        fixture::DeleteKey(HKEY_CURRENT_USER, "Software\\Quillane\\Weftwise");
        module = LoadLibraryExA(PRESET_FIXTURE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, module);
        g_deploy.module = module;
        g_deploy.compressedBuilds = 0;  // a module of raw resources
    }
    void TearDown() override {
        FreeLibrary(module);
        DeployTest::TearDown();
    }
    static std::string Expected(int seed, int from, int count) {
        std::string out;
        for (int i = from; i < from + count; ++i) out += (char)((i * 7 + seed) % 256);
        return out;
    }
    static bool Read(const char* key, const std::string& name, std::string* data, DWORD* type) {
        HKEY h;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h)) return false;
        char buf[4096];
        DWORD size = sizeof buf;
        LONG status = RegQueryValueExA(h, name.c_str(), nullptr, type, (BYTE*)buf, &size);
        RegCloseKey(h);
        if (status) return false;
        data->assign(buf, size);
        return true;
    }
    static std::string Num(int k) { return (k < 10 ? "0" : "") + std::to_string(k); }
    HMODULE module = nullptr;
};

TEST_F(PresetTest, KindsLandInTheUserRegistryAndWriteNoFile) {
    DeployPayloadType(kPayload32);
    struct {
        const char* key;
        const char* prefix;
        int count, size, seed;
    } kinds[] = {
        {"Software\\Quillane\\Pencilore", "Portrait", 12, 64, 1},
        {"Software\\Quillane\\Weftwise", "Bouquet", 16, 128, 2},
    };
    for (const auto& kind : kinds) {
        for (int k = 1; k <= kind.count; ++k) {
            std::string data;
            DWORD type = 0;
            std::string name = kind.prefix + Num(k);
            ASSERT_TRUE(Read(kind.key, name, &data, &type)) << name;
            EXPECT_EQ((DWORD)REG_BINARY, type);
            EXPECT_EQ(Expected(kind.seed, (k - 1) * kind.size, kind.size), data) << name;
        }
        std::string data;
        DWORD type;
        EXPECT_FALSE(Read(kind.key, kind.prefix + Num(kind.count + 1), &data, &type));
    }
    EXPECT_TRUE(FilesIn(kTarget).empty());
    EXPECT_EQ(0, g_deploy.outcome.written);
}

TEST_F(PresetTest, ShortBlobFirstMarkerAndPlainBinFile) {
    DeployPayloadType(kPayload64);
    std::string data;
    DWORD type;
    // 300 bytes hold two whole 128-byte Patterns values; nothing is read past the end.
    EXPECT_TRUE(Read("Software\\Quillane\\Weftwise", "Patterns01", &data, &type));
    EXPECT_EQ(Expected(3, 0, 128), data);
    EXPECT_TRUE(Read("Software\\Quillane\\Weftwise", "Patterns02", &data, &type));
    EXPECT_EQ(Expected(3, 128, 128), data);
    EXPECT_FALSE(Read("Software\\Quillane\\Weftwise", "Patterns03", &data, &type));
    // "PresetsSketchesbin PresetsPatternsbin" is the Sketches kind only.
    EXPECT_TRUE(Read("Software\\Quillane\\Pencilore", "Portrait12", &data, &type));
    EXPECT_EQ(Expected(4, 11 * 64, 64), data);
    // A ".bin" extension carries no marker: written as a file.
    EXPECT_EQ((std::vector<std::string>{"PresetsSketches.bin"}), FilesIn(kTarget));
    EXPECT_EQ(Expected(5, 0, 64), fixture::ReadFileText(std::string(kTarget) + "PresetsSketches.bin"));
}

TEST(ExecutableResources, InstallerCarriesPayloadsAndManifest) {
    HMODULE exe = LoadLibraryExA(INSTALLER_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, exe);
    HRSRC x86 = FindResourceA(exe, "VELLUCENT2.8BF", MAKEINTRESOURCEA(3000));
    HRSRC x64 = FindResourceA(exe, "VELLUCENT2(X64).8BF", MAKEINTRESOURCEA(3001));
    HRSRC manifest = FindResourceA(exe, MAKEINTRESOURCEA(1), RT_MANIFEST);
    ASSERT_NE(nullptr, x86);
    ASSERT_NE(nullptr, x64);
    ASSERT_NE(nullptr, manifest);
    // Stored compressed, each expands to its build and is smaller than it.
    struct {
        HRSRC resource;
        const char* sample;
    } builds[] = {{x86, SAMPLE_32}, {x64, SAMPLE_64}};
    for (const auto& b : builds) {
        DWORD stored = SizeofResource(exe, b.resource), size = 0;
        BYTE* expanded = ExpandPayload((const BYTE*)LockResource(LoadResource(exe, b.resource)), stored, &size);
        ASSERT_NE(nullptr, expanded) << b.sample;
        EXPECT_TRUE(SameBytes(Sample(b.sample), std::string((const char*)expanded, size)));
        EXPECT_LT(stored, size);
        HeapFree(GetProcessHeap(), 0, expanded);
    }
    std::string text((const char*)LockResource(LoadResource(exe, manifest)), SizeofResource(exe, manifest));
    EXPECT_NE(std::string::npos, text.find("level=\"requireAdministrator\""));
    FreeLibrary(exe);
}

}  // namespace
