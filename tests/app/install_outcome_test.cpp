// End-to-end: what the user is told and what lands in the plug-in folder when writing
// meets real faults, with a good older plug-in pair already there; and the finished
// state, which takes no more input but FINISH, Enter, Escape and Alt+F4.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installer_driver.h"
#include "support/fixtures.h"

namespace {

using driver::Capture;
using driver::Crop;
using driver::Installer;
using driver::SameBytes;

const std::string kRoot = "C:\\e2e-out";
const char kVendorKey[] = "Software\\Quillane\\Outcome";
const char kOld32[] = "older 32-bit build", kOld64[] = "older 64-bit build";
const POINT kInstallAt = {375, 271}, kFinishAt = {435, 271}, kCheckbox = {296, 106};

// Whether the message names the path (the list shows folders with capitalised words).
::testing::AssertionResult Names(const std::string& message, std::string path) {
    std::string lower = message;
    for (char& c : lower) c = (char)tolower((unsigned char)c);
    for (char& c : path) c = (char)tolower((unsigned char)c);
    if (lower.find(path) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the message does not name " << path << ":\n" << message;
}

const std::vector<std::string> kPair = {"Vellucent2(X64).8bf", "Vellucent2.8bf"};

class InstallOutcome : public driver::InstallerTest {
  protected:
    void Clean() override {
        fixture::DeleteKey(HKEY_CURRENT_USER, kVendorKey);
        fixture::RemoveTree(kRoot);
    }
    // A discovered folder: its target is folder + "Quillane\".
    std::string Seed(const std::string& folder, const std::string& value = "PluginPath") {
        EXPECT_TRUE(fixture::MakeDirs(folder));
        fixture::SetString(HKEY_CURRENT_USER, kVendorKey, value, folder);
        return folder + "\\Quillane\\";
    }
    void OlderPair(const std::string& target) {
        ASSERT_TRUE(fixture::MakeDirs(target));
        fixture::WriteFileText(target + "Vellucent2.8bf", kOld32);
        fixture::WriteFileText(target + "Vellucent2(X64).8bf", kOld64);
    }
    void Launch(const std::string& exe = INSTALLER_EXE) {
        ASSERT_TRUE(app.Start(driver::WinePath(exe))) << "the dialog did not come up";
    }
    bool Finished() { return app.ListRect().top >= 1000; }
    // Presses INSTALL with the pointer; returns the message box that came up, or null once
    // the finished state is there instead.
    HWND PressInstall() {
        app.Click(kInstallAt.x + 30, kInstallAt.y + 9);
        HWND box = nullptr;
        driver::WaitUntil(10000, [&] {
            auto others = app.OtherDialogs();
            box = others.empty() ? nullptr : others[0];
            return box || Finished();
        });
        return box;
    }
    // The text of a message box, which is then closed with its OK button.
    std::string ReadAndClose(HWND box) {
        std::string text = driver::WindowText(GetDlgItem(box, 0xFFFF));
        EXPECT_TRUE(app.CloseOtherDialog(box, IDOK));
        return text;
    }
    // The dialog's picture once two captures a moment apart agree.
    Capture Settled() {
        Capture now = app.Screen();
        driver::WaitUntil(5000, [&] {
            Sleep(200);
            Capture next = app.Screen();
            bool same = next.pixels == now.pixels;
            now = next;
            return same;
        });
        return now;
    }
};

TEST_F(InstallOutcome, APluginHeldOpenIsReportedKeptAndReplacedOnRetry) {
    std::string target = Seed(kRoot + "\\Held");
    OlderPair(target);
    HANDLE held = CreateFileA((target + "Vellucent2.8bf").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    Launch();
    HWND box = PressInstall();
    ASSERT_NE(nullptr, box) << "no message while the plug-in was held open";
    std::string message = ReadAndClose(box);
    EXPECT_TRUE(Names(message, target + "Vellucent2.8bf"));
    EXPECT_NE(std::string::npos, message.find("written completely")) << message;
    EXPECT_FALSE(Finished());
    CloseHandle(held);
    EXPECT_EQ(kPair, fixture::NamesIn(target));
    EXPECT_EQ(kOld32, fixture::ReadFileText(target + "Vellucent2.8bf"));
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_64), fixture::ReadFileText(target + "Vellucent2(X64).8bf")));

    EXPECT_EQ(nullptr, PressInstall());
    EXPECT_TRUE(Finished());
    EXPECT_EQ(kPair, fixture::NamesIn(target));
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_32), fixture::ReadFileText(target + "Vellucent2.8bf")));
}

// A small disk that tools/run-tests.sh mounts as drive Q: (a tmpfs, which takes root; the
// runner then says so in VELLUCENT_SMALL_DISK).
TEST_F(InstallOutcome, ADiskThatFillsAtTheSecondBuildIsReportedAndLeavesNoPartialFile) {
    if (!GetEnvironmentVariableA("VELLUCENT_SMALL_DISK", nullptr, 0))
        GTEST_SKIP() << "the runner could mount no small disk (mounting needs root)";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("Q:\\")) << "the small disk is not drive Q:";
    const std::string root = "Q:\\Full";
    fixture::RemoveTree(root);
    DeleteFileA("Q:\\filler");
    std::string target = Seed(root + "\\Plug-Ins");
    OlderPair(target);
    std::string new32 = fixture::ReadFileText(SAMPLE_32), new64 = fixture::ReadFileText(SAMPLE_64);
    auto pages = [](size_t bytes) { return (bytes + 4095) / 4096 * 4096; };
    // Room for the 64-bit build beside the older pair, but not then for the 32-bit one,
    // even with the page the replaced older 64-bit file gives back.
    ULARGE_INTEGER free = {};
    ASSERT_TRUE(GetDiskFreeSpaceExA("Q:\\", &free, nullptr, nullptr));
    ULONGLONG want = pages(new64.size()) + pages(new32.size()) - 2 * 4096;
    ASSERT_GT(free.QuadPart, want) << "the small disk has no room for the plug-in builds";
    fixture::WriteFileText("Q:\\filler", std::string((size_t)(free.QuadPart - want), 'f'));
    ASSERT_TRUE(GetDiskFreeSpaceExA("Q:\\", &free, nullptr, nullptr));
    ASSERT_EQ(want, free.QuadPart);

    Launch();
    HWND box = PressInstall();
    ASSERT_NE(nullptr, box) << "no message although the disk was full";
    std::string message = ReadAndClose(box);
    EXPECT_TRUE(Names(message, target + "Vellucent2.8bf"));
    EXPECT_NE(std::string::npos, message.find("full")) << message;
    EXPECT_FALSE(Finished());
    EXPECT_EQ(kPair, fixture::NamesIn(target));
    EXPECT_EQ(kOld32, fixture::ReadFileText(target + "Vellucent2.8bf"));
    EXPECT_TRUE(SameBytes(new64, fixture::ReadFileText(target + "Vellucent2(X64).8bf")));

    DeleteFileA("Q:\\filler");
    EXPECT_EQ(nullptr, PressInstall());
    EXPECT_TRUE(Finished());
    EXPECT_EQ(kPair, fixture::NamesIn(target));
    EXPECT_TRUE(SameBytes(new32, fixture::ReadFileText(target + "Vellucent2.8bf")));
    fixture::RemoveTree(root);
}

// Target items (the folder with "Quillane\") of 237 to 260 characters: the 64-bit file's
// path is 19 characters longer, the 32-bit one's 14.
std::string FolderForItem(int itemLength, char fill) {
    std::string folder = kRoot + "\\";
    return folder + std::string(itemLength - folder.size() - 10, fill);
}

TEST_F(InstallOutcome, LongTargetPathsFailWithTheReasonOrSucceedWithNothingLeftOver) {
    std::string fails260 = Seed(FolderForItem(260, 'a'), "PluginPath1");
    std::string fails250 = Seed(FolderForItem(250, 'b'), "PluginPath2");
    std::string fits238 = Seed(FolderForItem(238, 'c'), "PluginPath3");
    ASSERT_EQ(260u, fails260.size());
    ASSERT_EQ(238u, fits238.size());
    OlderPair(fits238);
    Launch();
    std::vector<std::string> items = app.ListItems();
    ASSERT_EQ(4u, items.size());

    struct Case {
        int position;
        std::string target;
        const char* says;
    } cases[] = {
        {0, fails260, "longer than Windows allows"},
        {1, fails250, "longer than Windows allows for a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.size());
        app.Choose(c.position);
        HWND box = PressInstall();
        ASSERT_NE(nullptr, box);
        std::string message = ReadAndClose(box);
        EXPECT_NE(std::string::npos, message.find(c.says)) << message;
        EXPECT_FALSE(Finished());
        // Nothing is left behind, not even the folder made for the install.
        std::string parent = c.target.substr(0, c.target.size() - 9);
        EXPECT_EQ(std::vector<std::string>{}, fixture::NamesIn(parent));
    }

    app.Choose(2);
    EXPECT_EQ(nullptr, PressInstall());
    EXPECT_TRUE(Finished());
    EXPECT_EQ(kPair, fixture::NamesIn(fits238));
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_64), fixture::ReadFileText(fits238 + "Vellucent2(X64).8bf")));
    // Escape ends the finished dialog.
    SetForegroundWindow(app.dialog);
    driver::PressKeys({VK_ESCAPE});
    EXPECT_EQ(0, app.WaitExit(10000));
}

TEST_F(InstallOutcome, TheShortestLongPathThatFitsIsInstalled) {
    std::string fits237 = Seed(FolderForItem(237, 'd'));
    ASSERT_EQ(237u, fits237.size());
    OlderPair(fits237);
    Launch();
    EXPECT_EQ(nullptr, PressInstall());
    EXPECT_TRUE(Finished());
    EXPECT_EQ(kPair, fixture::NamesIn(fits237));
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_32), fixture::ReadFileText(fits237 + "Vellucent2.8bf")));
}

// A target folder that is a link to another folder: the plug-ins land where the link
// resolves to, whole, and nothing else lands anywhere. (Under /tmp, seen through Z:, so that
// the test knows the Unix paths for the link.)
TEST_F(InstallOutcome, ALinkedTargetFolderGetsThePlugInsWhereItResolves) {
    const std::string base = "/tmp/vellucent-link-" + std::to_string(GetCurrentProcessId());
    const std::string windowsBase = driver::WinePath(base);
    fixture::RemoveFolderLink(base + "/Linked/Quillane");
    fixture::RemoveTree(windowsBase);
    const std::string real = windowsBase + "\\Real\\";
    ASSERT_TRUE(fixture::MakeDirs(real));
    ASSERT_TRUE(fixture::MakeDirs(windowsBase + "\\Linked"));
    fixture::SetString(HKEY_CURRENT_USER, kVendorKey, "PluginPath", windowsBase + "\\Linked");
    ASSERT_TRUE(fixture::MakeFolderLink(base + "/Linked/Quillane", base + "/Real"));
    Launch();
    EXPECT_EQ(nullptr, PressInstall());
    EXPECT_TRUE(Finished());
    fixture::RemoveFolderLink(base + "/Linked/Quillane");
    EXPECT_EQ(kPair, fixture::NamesIn(real));
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_32), fixture::ReadFileText(real + "Vellucent2.8bf")));
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_64), fixture::ReadFileText(real + "Vellucent2(X64).8bf")));
    EXPECT_EQ(std::vector<std::string>{}, fixture::NamesIn(windowsBase + "\\Linked\\"));
    fixture::RemoveTree(windowsBase);
}

// The user's own files named as the old fixed temporary name was stay as they are.
TEST_F(InstallOutcome, FilesAndFoldersNamedLikeTemporaryFilesAreLeftAlone) {
    std::string target = Seed(kRoot + "\\Temp");
    OlderPair(target);
    fixture::WriteFileText(target + "Vellucent2.8bf.tmp", "the user's");
    SetFileAttributesA((target + "Vellucent2.8bf.tmp").c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(fixture::MakeDirs(target + "Vellucent2(X64).8bf.tmp"));
    Launch();
    EXPECT_EQ(nullptr, PressInstall());
    EXPECT_TRUE(Finished());
    EXPECT_EQ((std::vector<std::string>{"Vellucent2(X64).8bf", "Vellucent2(X64).8bf.tmp", "Vellucent2.8bf",
                                        "Vellucent2.8bf.tmp"}),
              fixture::NamesIn(target));
    EXPECT_EQ("the user's", fixture::ReadFileText(target + "Vellucent2.8bf.tmp"));
    EXPECT_EQ(0u, GetFileAttributesA((target + "Vellucent2.8bf").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_32), fixture::ReadFileText(target + "Vellucent2.8bf")));
    // Alt+F4 ends the finished dialog.
    SetForegroundWindow(app.dialog);
    driver::PressChord({VK_MENU, VK_F4});
    EXPECT_EQ(0, app.WaitExit(10000));
}

// An installer built without its 64-bit build says so and never reaches the finished state.
TEST_F(InstallOutcome, AMissingBuildIsReportedAndNeverFinishes) {
    std::string target = Seed(kRoot + "\\Missing");
    OlderPair(target);
    Launch(SETUP_WITHOUT_64);
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        HWND box = PressInstall();
        ASSERT_NE(nullptr, box) << "finished without the 64-bit build";
        std::string message = ReadAndClose(box);
        EXPECT_TRUE(Names(message, target + "Vellucent2(X64).8bf"));
        EXPECT_NE(std::string::npos, message.find("download")) << message;
        EXPECT_FALSE(Finished());
    }
    EXPECT_EQ(kPair, fixture::NamesIn(target));
    EXPECT_EQ(kOld64, fixture::ReadFileText(target + "Vellucent2(X64).8bf"));
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_32), fixture::ReadFileText(target + "Vellucent2.8bf")));
}

// Finished is final: the keys that would reach the list change nothing, and nothing
// repaints a badge over the completion text; Enter (FINISH has the focus) then ends the
// dialog with 0.
TEST_F(InstallOutcome, TheFinishedStateTakesNoKeyboardInputButTheWayOut) {
    std::string target = Seed(kRoot + "\\Keys");
    Seed(kRoot + "\\Keys64 (64 Bit)", "PluginPath2");
    Launch();
    EXPECT_EQ(nullptr, PressInstall());
    ASSERT_TRUE(Finished());
    HWND list = app.List();
    EXPECT_FALSE(IsWindowEnabled(list));
    // Wait for the finished paint to settle, then keep the picture.
    app.MovePointer(150, 150);
    Capture before = Settled();

    SetForegroundWindow(app.dialog);
    driver::PressKeys({VK_DOWN, VK_DOWN, VK_UP, VK_RIGHT, VK_F4, VK_HOME, VK_END});
    // The keys are in the input queue before the barrier's pointer moves.
    ASSERT_TRUE(app.InputBarrier());
    EXPECT_EQ(0, (int)SendMessageW(list, CB_GETCURSEL, 0, 0));
    Capture after = Settled();
    int changed = 0;
    for (size_t i = 0; i < before.pixels.size(); ++i) changed += before.pixels[i] != after.pixels[i];
    EXPECT_EQ(0, changed) << "the finished dialog changed after the keys";
    EXPECT_TRUE(app.OtherDialogs().empty());

    driver::PressKeys({VK_RETURN});
    EXPECT_EQ(0, app.WaitExit(10000));
}

// The checkbox label is drawn over its own background: ten toggles leave it as it was.
TEST_F(InstallOutcome, TheCheckboxLabelLooksTheSameAfterTenToggles) {
    Seed(kRoot + "\\Box");
    Launch();
    const int left = 300, top = 96, width = 140, height = 24;
    Capture first = Crop(app.Screen(), left, top, width, height);
    for (int toggle = 0; toggle < 10; ++toggle) app.Click(kCheckbox.x, kCheckbox.y);
    EXPECT_TRUE(app.ScreenShows(left, top, first));
}

}  // namespace
