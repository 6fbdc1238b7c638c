// End-to-end: the 32-bit release build itself, as a 32-bit process on 64-bit Windows.
// Run by tools/run-release-test.sh (32-bit Wine under qemu user emulation), which sets
// VELLUCENT_RELEASE_TEST; the CTest run leaves these tests out. Everything there is
// emulated, so the waits are long.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer_driver.h"
#include "support/fixtures.h"

namespace {

using driver::Installer;

const std::string kRoot = "C:\\r32";
const char kBrowse[] = "******** BROWSE ********";
const POINT kInstallAt = {375, 271}, kFinishAt = {435, 271};
// Named in Greek and Chinese: the release takes it from the registry to the list and the disk
// as it is named.
const char kNeutral[] = "Neutral \u03a8 \u76ee\u5f55";

::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual) {
    if (!expected.empty() && expected == actual) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected.size() << " bytes, got " << actual.size();
}

class ReleaseBuild : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(GetEnvironmentVariableA("VELLUCENT_RELEASE_TEST", nullptr, 0))
            << "run by tools/run-release-test.sh, where a 32-bit process can start";
        Clean();
        // A key only in the 64-bit view, one only in the 32-bit view, and the user's
        // key, which both views share.
        for (const char* f : {kNeutral, "Ps64\\Plug-ins", "Program Files (x86)\\Ps\\Plug-ins"})
            ASSERT_TRUE(fixture::MakeDirs(kRoot + "\\" + f));
        fixture::SetString(HKEY_CURRENT_USER, "Software\\Quillane\\Vellucent", "PluginFolder", kRoot + "\\" + kNeutral);
        fixture::SetString(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop\\64only", "PluginPath",
                           kRoot + "\\Ps64\\Plug-ins", KEY_WOW64_64KEY);
        fixture::SetString(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop\\32only", "PluginPath",
                           kRoot + "\\Program Files (x86)\\Ps\\Plug-ins", KEY_WOW64_32KEY);
    }
    void TearDown() override {
        app.Kill();
        Clean();
    }
    static void Clean() {
        fixture::DeleteKey(HKEY_CURRENT_USER, "Software\\Quillane");
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) fixture::DeleteKey(HKEY_LOCAL_MACHINE, "Software\\Adobe", view);
        fixture::RemoveTree(kRoot);
        DeleteFileA("C:\\inst581.txt");
    }
    // Presses INSTALL and waits for the finished state, then FINISH and the exit.
    void InstallAndFinish() {
        app.Click(kInstallAt.x + 30, kInstallAt.y + 9);
        ASSERT_TRUE(driver::WaitUntil(120000, [&] { return app.ListRect().top >= 1000; })) << "not finished";
        ASSERT_TRUE(app.ScreenShows(kFinishAt.x, kFinishAt.y, finish, 60000));
        app.Click(kFinishAt.x + 30, kFinishAt.y + 9);
        EXPECT_EQ(0, app.WaitExit(120000));
    }
    void Launch() {
        HMODULE exe = LoadLibraryExA(driver::WinePath(RELEASE_EXE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, exe);
        finish = driver::LoadArtPixels(exe, 220);
        FreeLibrary(exe);
        ASSERT_TRUE(app.Start(driver::WinePath(RELEASE_EXE), 300000)) << "the 32-bit installer showed no dialog";
    }
    driver::Capture finish;
    Installer app;
};

// The list from both registry views, the install log of a 32-bit process on 64-bit
// Windows, and both builds into a neutral folder.
TEST_F(ReleaseBuild, ListsBothViewsAndInstallsBothBuildsIntoANeutralFolder) {
    fixture::WriteFileText("C:\\inst581.txt", "");
    Launch();
    EXPECT_EQ((std::vector<std::string>{"C:\\R32\\" + std::string(kNeutral) + "\\Quillane\\", "C:\\R32\\Ps64\\Plug-Ins\\Quillane\\",
                                        "C:\\R32\\Program Files (X86)\\Ps\\Plug-Ins\\Quillane\\", kBrowse}),
              app.ListItems());
    std::string log = fixture::ReadFileText("C:\\inst581.txt");
    EXPECT_EQ(0u, log.find("\r\n\r\nWow64\r\nx32 HKEY_CURRENT_USER ")) << log;
    EXPECT_NE(std::string::npos, log.find("\r\nx64 HKEY_LOCAL_MACHINE  software\\adobe\\photoshop\\64only")) << log;
    InstallAndFinish();
    std::string folder = kRoot + "\\" + kNeutral + "\\Quillane\\";
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_32), fixture::ReadFileText(folder + "Vellucent2.8bf")));
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_64), fixture::ReadFileText(folder + "Vellucent2(X64).8bf")));
}

// An "(x86)" folder gets the 32-bit build only.
TEST_F(ReleaseBuild, InstallsOnlyThe32BitBuildIntoAnX86Folder) {
    Launch();
    app.Choose(2);
    InstallAndFinish();
    std::string folder = kRoot + "\\Program Files (x86)\\Ps\\Plug-ins\\Quillane\\";
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_32), fixture::ReadFileText(folder + "Vellucent2.8bf")));
    EXPECT_FALSE(fixture::Exists(folder + "Vellucent2(X64).8bf"));
}

// Unattended, the 32-bit release installs into the folders of both registry views, each
// with its builds, without a window, and says so with exit code 0.
TEST_F(ReleaseBuild, InstallsUnattendedIntoTheFoldersOfBothViews) {
    const std::string log = kRoot + "\\setup.log";
    driver::SilentRun run =
        driver::RunWatched("\"" + driver::WinePath(RELEASE_EXE) + "\" /S /LOG=" + log, 300000);
    EXPECT_FALSE(run.sawWindow) << run.windowText;
    EXPECT_EQ(0, run.exitCode) << fixture::ReadFileText(log);
    std::string sample32 = fixture::ReadFileText(SAMPLE_32), sample64 = fixture::ReadFileText(SAMPLE_64);
    for (const std::string& folder : {"\\" + std::string(kNeutral) + "\\Quillane\\", std::string("\\Ps64\\Plug-ins\\Quillane\\")}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(SameBytes(sample32, fixture::ReadFileText(kRoot + folder + "Vellucent2.8bf")));
        EXPECT_TRUE(SameBytes(sample64, fixture::ReadFileText(kRoot + folder + "Vellucent2(X64).8bf")));
    }
    std::string x86 = kRoot + "\\Program Files (x86)\\Ps\\Plug-ins\\Quillane\\";
    EXPECT_TRUE(SameBytes(sample32, fixture::ReadFileText(x86 + "Vellucent2.8bf")));
    EXPECT_FALSE(fixture::Exists(x86 + "Vellucent2(X64).8bf"));
    std::string text = fixture::ReadFileText(log);
    EXPECT_NE(std::string::npos, text.find("Windows: 64-bit, a 32-bit setup")) << text;
    EXPECT_NE(std::string::npos, text.find("Exit code: 0")) << text;
    // The uninstaller is the release itself, taken from its own file and checked against
    // the 32-bit image that ran.
    const std::string uninstaller = "C:\\Program Files (x86)\\" VENDOR_COMPANY "\\" PRODUCT_NAME "\\uninstall.exe";
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(driver::WinePath(RELEASE_EXE)), fixture::ReadFileText(uninstaller)));

    // No editor on the machine: both builds go into the plug-in's own folder under the
    // native Program Files, not Program Files (x86); its uninstaller takes them again.
    Clean();
    const std::string own = "C:\\Program Files\\" VENDOR_COMPANY "\\" PRODUCT_NAME "\\Plug-ins\\";
    driver::SilentRun bare = driver::RunWatched("\"" + driver::WinePath(RELEASE_EXE) + "\" /VERYSILENT", 300000);
    EXPECT_FALSE(bare.sawWindow) << bare.windowText;
    EXPECT_EQ(0, bare.exitCode);
    EXPECT_TRUE(SameBytes(sample32, fixture::ReadFileText(own + "Vellucent2.8bf")));
    EXPECT_TRUE(SameBytes(sample64, fixture::ReadFileText(own + "Vellucent2(X64).8bf")));
    driver::SilentRun removal = driver::RunWatched("\"" + uninstaller + "\" /U /S", 300000);
    EXPECT_EQ(0, removal.exitCode);
    EXPECT_FALSE(fixture::Exists(own + "Vellucent2.8bf"));
}

}  // namespace
