// The record takes a stored build's SHA-256 from its expansion, where it was checked, instead
// of hashing the written bytes once more: the same hash as hashing them, for every build.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "deploy/file_hash.h"
#include "deploy/payload.h"
#include "deploy/variant_rule.h"
#include "support/fixtures.h"

namespace {

TEST(RecordedHash, TheCheckedHashIsTheHashOfTheBytesWritten) {
    const std::string folder = "C:\\vrh\\";
    fixture::RemoveTree(folder);
    ASSERT_TRUE(fixture::MakeDirs(folder));
    HMODULE setup = LoadLibraryExA(INSTALLER_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, setup);
    g_deploy.Reset();
    g_deploy.module = setup;
    g_deploy.compressedBuilds = 1;
    fixture::SetText(g_deploy.targetFolder, folder);
    ASSERT_TRUE(OpenTargetFolder(0));
    DeployPayloadType(kPayload32);
    DeployPayloadType(kPayload64);
    CloseTargetFolder(0);
    ASSERT_EQ(2, g_deploy.outcome.fileCount);
    for (int i = 0; i < g_deploy.outcome.fileCount; ++i) {
        const WrittenFile& file = g_deploy.outcome.files[i];
        SCOPED_TRACE(fixture::U(file.path));
        wchar_t hashed[kHashText];
        ASSERT_TRUE(HashBytes(file.bytes, file.size, hashed));
        EXPECT_STREQ(hashed, file.hash);
        std::string written = fixture::ReadFileText(fixture::U(file.path));
        ASSERT_EQ(file.size, written.size());
        ASSERT_TRUE(HashBytes((const BYTE*)written.data(), (DWORD)written.size(), hashed));
        EXPECT_STREQ(hashed, file.hash);
    }
    g_deploy.Reset();
    FreeLibrary(setup);
    fixture::RemoveTree(folder);
}

}  // namespace
