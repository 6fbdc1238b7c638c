// The target folder held by handle: temporary names from the system's random generator,
// a taken name never opened, failures that leave nothing behind, and a file that does not
// lie where the folder resolved to is never put in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "deploy/folder_writer.h"
#include "deploy/payload.h"
#include "deploy/variant_rule.h"
#include "discovery/candidates.h"
#include "support/fixtures.h"

namespace {

const char kRoot[] = "C:\\vfw";
const char kTarget[] = "C:\\vfw\\Plugins\\Quillane\\";

// A random source that gives scripted nibbles: call n fills every byte with script[n].
std::vector<BYTE> g_script;
size_t g_calls;
bool ScriptedRandom(void* bytes, ULONG count) {
    if (g_calls >= g_script.size()) return false;
    memset(bytes, g_script[g_calls++], count);
    return true;
}

// What the test does in the moment before the replace, as another program would.
std::function<void(const std::string&)> g_meanwhile;
void CallMeanwhile(const wchar_t* temporary) {
    if (g_meanwhile) g_meanwhile(fixture::U(temporary));
}

class FolderWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        g_folders.Reset();
        g_deploy.Reset();
        g_writer.Reset();
        g_deploy.module = GetModuleHandleA(nullptr);
        g_deploy.compressedBuilds = 1;  // this test carries the setup's own stored builds
        fixture::RemoveTree(kRoot);
        ASSERT_TRUE(fixture::MakeDirs(kTarget));
        fixture::SetText(g_deploy.targetFolder, kTarget);
        g_script.clear();
        g_calls = 0;
        g_meanwhile = nullptr;
    }
    void TearDown() override {
        g_deploy.Reset();
        g_writer.Reset();
        g_meanwhile = nullptr;
        fixture::RemoveTree(kRoot);
    }
};

TEST_F(FolderWriter, TemporaryNamesComeFromTheSystemsGenerator) {
    // Drawn in a tight loop, many within the same millisecond: never the same name twice.
    std::set<std::string> seen;
    DWORD firstTick = GetTickCount();
    int sameTick = 0;
    for (int i = 0; i < 2000; ++i) {
        wchar_t wide[32];
        ASSERT_TRUE(DrawTemporaryName(wide, 32, 12));
        std::string name = fixture::U(wide);
        if (GetTickCount() == firstTick) ++sameTick;
        ASSERT_EQ(13u, name.size());
        ASSERT_EQ('~', name[0]);
        ASSERT_EQ(std::string::npos, name.substr(1).find_first_not_of("0123456789abcdef")) << name;
        EXPECT_TRUE(seen.insert(name).second) << "drawn twice: " << name;
    }
    EXPECT_GE(sameTick, 2) << "the loop should draw several names within one tick";
    // The digits are spread over all sixteen values, position by position.
    for (int position = 1; position <= 12; ++position) {
        std::set<char> digits;
        for (const std::string& name : seen)
            digits.insert(name[position]);
        EXPECT_EQ(16u, digits.size()) << "position " << position;
    }
    // Shorter when asked, never longer than twelve digits, and refused when it cannot fit.
    wchar_t name[32];
    ASSERT_TRUE(DrawTemporaryName(name, 32, 3));
    EXPECT_EQ(4u, wcslen(name));
    ASSERT_TRUE(DrawTemporaryName(name, 32, 40));
    EXPECT_EQ(13u, wcslen(name));
    EXPECT_FALSE(DrawTemporaryName(name, 5, 12));
}

// A name that is taken (a file or a folder of the user's) is never opened: a fresh one is
// drawn, and what lay there is untouched.
TEST_F(FolderWriter, ATakenNameIsNeverOpenedAndAFreshOneIsDrawn) {
    const std::string target = kTarget;
    fixture::WriteFileText(target + "~000000000000", "mine");
    ASSERT_TRUE(fixture::MakeDirs(target + "~111111111111"));
    g_script = {0x00, 0x11, 0x22};
    g_writer.randomSource = ScriptedRandom;
    DeployPayloadType(kPayload32);
    EXPECT_EQ(1, g_deploy.outcome.written);
    EXPECT_EQ(3u, g_calls);
    EXPECT_EQ("mine", fixture::ReadFileText(target + "~000000000000"));
    EXPECT_TRUE(fixture::NamesIn(target + "~111111111111\\").empty());
    EXPECT_EQ((std::vector<std::string>{"Vellucent2.8bf", "~000000000000", "~111111111111"}),
              fixture::NamesIn(target));
    EXPECT_EQ(fixture::ReadFileText(SAMPLE_32), fixture::ReadFileText(target + "Vellucent2.8bf"));
}

// No name from a broken generator: nothing written, the failure recorded.
TEST_F(FolderWriter, AGeneratorThatFailsWritesNothing) {
    g_writer.randomSource = ScriptedRandom;  // an empty script: fails at once
    DeployPayloadType(kPayload32);
    EXPECT_EQ(0, g_deploy.outcome.written);
    EXPECT_EQ(1, g_deploy.outcome.failed);
    EXPECT_TRUE(fixture::NamesIn(kTarget).empty());
}

// While the install holds its temporary file and folder, another program can neither delete
// or rename the file nor move the folder away to put a junction in its place; when the
// replace then fails, the temporary file goes through its own handle.
TEST_F(FolderWriter, HeldFilesAndFoldersCannotBeSwappedAndAFailedReplaceLeavesNothing) {
    const std::string target = kTarget;
    fixture::WriteFileText(target + "Vellucent2.8bf", "old");
    std::string temporary;
    DWORD deleteError = 0, renameError = 0, moveFolderError = 0;
    g_meanwhile = [&](const std::string& name) {
        temporary = name;
        std::string path = target + name;
        EXPECT_TRUE(fixture::Exists(path));
        EXPECT_FALSE(DeleteFileA(path.c_str()));
        deleteError = GetLastError();
        EXPECT_FALSE(MoveFileA(path.c_str(), (target + "elsewhere").c_str()));
        renameError = GetLastError();
        EXPECT_FALSE(MoveFileA("C:\\vfw\\Plugins\\Quillane", "C:\\vfw\\Plugins\\Moved"));
        moveFolderError = GetLastError();
        // The old plug-in becomes a folder: the replace is refused.
        EXPECT_TRUE(DeleteFileA((target + "Vellucent2.8bf").c_str()));
        EXPECT_TRUE(CreateDirectoryA((target + "Vellucent2.8bf").c_str(), nullptr));
    };
    g_writer.beforeReplace = CallMeanwhile;
    ASSERT_TRUE(OpenTargetFolder(0));
    DeployPayloadType(kPayload32);
    CloseTargetFolder(1);
    EXPECT_EQ(ERROR_SHARING_VIOLATION, deleteError);
    EXPECT_EQ(ERROR_SHARING_VIOLATION, renameError);
    EXPECT_NE(0u, moveFolderError);
    ASSERT_FALSE(temporary.empty());
    EXPECT_EQ(1, g_deploy.outcome.failed);
    EXPECT_EQ(kDeployWriteFailed, g_deploy.outcome.firstReason);
    EXPECT_EQ(std::vector<std::string>{"Vellucent2.8bf"}, fixture::NamesIn(target));
    EXPECT_TRUE(fixture::Exists(target + "Vellucent2.8bf\\"));
    // The folder was not made by the install: it stays.
    EXPECT_TRUE(fixture::Exists(target));
}

// A file that does not lie where the folder resolved to when it was opened is deleted
// through its handle and the folder is reported as moved; the old plug-in stays.
TEST_F(FolderWriter, AFileOutsideTheResolvedFolderIsNeverPutInPlace) {
    const std::string target = kTarget;
    fixture::WriteFileText(target + "Vellucent2.8bf", "old");
    ASSERT_TRUE(OpenTargetFolder(0));
    // As if the folder had resolved somewhere else when it was opened.
    lstrcpyW(g_deploy.folder.finalPath, L"\\\\?\\C:\\vfw\\Elsewhere");
    DeployPayloadType(kPayload32);
    CloseTargetFolder(0);
    EXPECT_EQ(1, g_deploy.outcome.failed);
    EXPECT_EQ(kDeployFolderMoved, g_deploy.outcome.firstReason);
    EXPECT_EQ("old", fixture::ReadFileText(target + "Vellucent2.8bf"));
    EXPECT_EQ(std::vector<std::string>{"Vellucent2.8bf"}, fixture::NamesIn(target));
}

// A folder made for the install goes again when the install fails and left it empty,
// through its handle; one that something else put a file into stays, and so does a folder
// that was there before.
TEST_F(FolderWriter, AMadeFolderGoesOnlyWhenEmptyAfterAFailure) {
    g_deploy.module = GetModuleHandleA("kernel32.dll");  // carries no build: every file fails
    struct {
        const char* name;
        bool existed;
        bool userFile;
        bool remains;
    } cases[] = {
        {"made and left empty", false, false, false},
        {"made, a file of someone else's inside", false, true, true},
        {"there before", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::RemoveTree(kRoot);
        ASSERT_TRUE(fixture::MakeDirs("C:\\vfw\\Plugins"));
        if (c.existed) ASSERT_TRUE(fixture::MakeDirs(kTarget));
        ASSERT_TRUE(OpenTargetFolder(1));
        EXPECT_EQ(c.existed ? 0 : 1, g_deploy.folder.made);
        if (c.userFile) fixture::WriteFileText(std::string(kTarget) + "notes.txt", "x");
        g_deploy.outcome.Clear();
        DeployPayloadType(kPayload32);
        EXPECT_EQ(1, g_deploy.outcome.failed);
        CloseTargetFolder(1);
        EXPECT_EQ(c.remains, fixture::Exists(kTarget));
    }
}

// A folder that cannot be made (its parent is missing) or is a file is not held.
TEST_F(FolderWriter, AFolderThatCannotBeHeldIsRefused) {
    fixture::SetText(g_deploy.targetFolder, "C:\\vfw\\missing\\deeper\\");
    EXPECT_FALSE(OpenTargetFolder(1));
    EXPECT_EQ(nullptr, g_deploy.folder.handle);
    EXPECT_FALSE(fixture::Exists("C:\\vfw\\missing"));
    fixture::WriteFileText("C:\\vfw\\afile", "x");
    fixture::SetText(g_deploy.targetFolder, "C:\\vfw\\afile\\");
    EXPECT_FALSE(OpenTargetFolder(1));
    EXPECT_EQ("x", fixture::ReadFileText("C:\\vfw\\afile"));
}

// The data is on the disk before the rename: the installed file has every byte, and the
// old file's replacement keeps no attribute or content of the temporary's making.
TEST_F(FolderWriter, AReplaceIsWholeAndLeavesOnlyThePlugIn) {
    const std::string target = kTarget;
    fixture::WriteFileText(target + "Vellucent2.8bf", std::string(300000, 'z'));
    ASSERT_TRUE(OpenTargetFolder(0));
    for (int round = 0; round < 3; ++round)
        DeployPayloadType(kPayload32);
    CloseTargetFolder(0);
    EXPECT_EQ(3, g_deploy.outcome.written);
    EXPECT_EQ(fixture::ReadFileText(SAMPLE_32), fixture::ReadFileText(target + "Vellucent2.8bf"));
    EXPECT_EQ(std::vector<std::string>{"Vellucent2.8bf"}, fixture::NamesIn(target));
}

}  // namespace

namespace {

// An open folder is where a path names it when the path reaches it without a link: by its
// short name, through another drive letter for the same disk, in any letter case; never
// through a link on the way, and never when the path names another folder.
TEST_F(FolderWriter, AHeldFolderIsWhereThePathNamesItByIdentityNotByText) {
    const std::string deep = "C:\\vfw\\A long folder name\\Plug-ins\\";
    ASSERT_TRUE(fixture::MakeDirs(deep));
    char shortForm[MAX_PATH];
    ASSERT_NE(0u, GetShortPathNameA(deep.c_str(), shortForm, MAX_PATH));
    ASSERT_EQ(std::string::npos, std::string(shortForm).find("A long folder name")) << shortForm;
    // A second letter for the disk's C:\vfw, as a substituted drive gives one.
    ASSERT_TRUE(fixture::RunUnix("ln -sfn \"$WINEPREFIX/drive_c/vfw\" \"$WINEPREFIX/dosdevices/v:\""));
    ASSERT_TRUE(fixture::MakeFolderLink(fixture::UnixPathOnC("C:\\vfw\\Link"),
                                        fixture::UnixPathOnC("C:\\vfw\\A long folder name")));
    HANDLE held = CreateFileA(deep.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    struct {
        std::string path;
        bool at;
    } cases[] = {
        {deep, true},
        {"C:\\vfw\\A long folder name\\Plug-ins", true},
        {"c:\\VFW\\a LONG folder NAME\\plug-INS\\", true},
        {shortForm, true},
        {"V:\\A long folder name\\Plug-ins\\", true},
        {"C:\\vfw\\Link\\Plug-ins\\", false},
        {"C:\\vfw\\A long folder name\\", false},
        {"C:\\vfw\\A long folder name\\Plug-ins\\missing\\", false},
        {"\\\\?\\C:\\vfw\\A long folder name\\Plug-ins\\", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.at, HandleIsAt(held, fixture::W(c.path).c_str()));
    }
    CloseHandle(held);
    fixture::RemoveFolderLink(fixture::UnixPathOnC("C:\\vfw\\Link"));
    fixture::RunUnix("rm -f \"$WINEPREFIX/dosdevices/v:\"");
}

}  // namespace
