// End-to-end: the built installer under Wine, seen and used from outside.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <commctrl.h>
#include <shlobj.h>

#include "deploy/payload_archive.h"
#include "installer_driver.h"

#include <utility>
#include "support/fixtures.h"

namespace {

using driver::Capture;
using driver::Crop;
using driver::Installer;
using driver::Shows;

const std::string kRoot = "C:\\e2e";
const char kAppPaths[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\fireworks.exe";
const char kBrowse[] = "******** BROWSE ********";

// Byte equality without printing whole modules on failure.
::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual) {
    if (!expected.empty() && expected == actual) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected.size() << " bytes, got " << actual.size()
                                         << (expected.size() == actual.size() ? " (content differs)" : "");
}

// Element places of the dialog (client coordinates).
const POINT kInstallAt = {375, 271}, kCancelAt = {437, 271}, kFinishAt = {435, 271};
const POINT kBadge32At = {430, 96}, kBadge64At = {460, 96};
const POINT kCheckbox = {296, 106};

std::string Exe() {
    return driver::WinePath(INSTALLER_EXE);
}

// Every key a test here or a neighbour may seed, and the folders.
void RemoveFixture() {
    fixture::ClearScannedTrees();
    fixture::RemoveTree(kRoot);
}

// Editors installed the way their setups register them.
void SeedEditors() {
    const char* folders[] = {"Vendor Host\\Plug-Ins", "Photoshop (64 Bit)\\Plug-ins",
                             "Program Files (x86)\\Photoshop\\Plug-ins", "Corel\\Plugins",
                             "Fireworks\\Plug-ins"};
    for (const char* f : folders)
        ASSERT_TRUE(fixture::MakeDirs(kRoot + "\\" + f));
    fixture::SetString(HKEY_CURRENT_USER, "Software\\Quillane\\Vellucent", "PluginFolder",
                       kRoot + "\\Vendor Host\\Plug-Ins");
    fixture::SetString(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop\\130.0", "PluginPath",
                       kRoot + "\\Photoshop (64 Bit)\\Plug-ins", KEY_WOW64_64KEY);
    fixture::SetString(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop\\12.0", "PluginPath",
                       kRoot + "\\Program Files (x86)\\Photoshop\\Plug-ins", KEY_WOW64_32KEY);
    fixture::SetString(HKEY_CURRENT_USER, "Software\\Corel\\PaintShop Pro\\Plugins", "Directory1",
                       kRoot + "\\Corel\\Plugins");
    // The vendor's folder once more, spelt differently: listed once, at its first place.
    fixture::SetString(HKEY_CURRENT_USER, "Software\\Corel\\PaintShop Pro\\Plugins", "Directory2",
                       "c:\\E2E\\vendor host\\plug-ins\\");
    fixture::SetString(HKEY_LOCAL_MACHINE, kAppPaths, "", "\"" + kRoot + "\\Fireworks\\fireworks.exe\"",
                       KEY_WOW64_32KEY);
}

const std::vector<std::string> kSeededList = {
    "C:\\E2E\\Vendor Host\\Plug-Ins\\Quillane\\",
    "C:\\E2E\\Photoshop (64 Bit)\\Plug-Ins\\Quillane\\",
    "C:\\E2E\\Program Files (X86)\\Photoshop\\Plug-Ins\\Quillane\\",
    "C:\\E2E\\Corel\\Plugins\\Quillane\\",
    "C:\\E2E\\Fireworks\\Plug-Ins\\Quillane\\",
    kBrowse,
};

// Text as the dialog draws it: the skin's font of the height ("Name", which Wine
// substitutes), transparent, over the background.
Capture ExpectedText(const Capture& background, RECT region, int fontHeight, COLORREF colour,
                     const std::vector<std::pair<POINT, std::string>>& lines) {
    int width = region.right - region.left, height = region.bottom - region.top;
    Capture out;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO header = driver::TopDown32(width, height);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, dib);
    DWORD* pixels = (DWORD*)bits;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            COLORREF c = background.At(region.left + x, region.top + y);
            pixels[y * width + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    LOGFONTA font = {};
    font.lfHeight = fontHeight;
    lstrcpynA(font.lfFaceName, "Name", LF_FACESIZE);
    HFONT handle = CreateFontIndirectA(&font);
    HGDIOBJ oldFont = SelectObject(dc, handle);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    for (const auto& line : lines)
        TextOutA(dc, line.first.x - region.left, line.first.y - region.top, line.second.c_str(), (int)line.second.size());
    GdiFlush();
    out.width = width;
    out.height = height;
    for (int i = 0; i < width * height; ++i)
        out.pixels.push_back(RGB((pixels[i] >> 16) & 0xFF, (pixels[i] >> 8) & 0xFF, pixels[i] & 0xFF));
    SelectObject(dc, oldFont);
    DeleteObject(handle);
    SelectObject(dc, oldBitmap);
    DeleteObject(dib);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return out;
}

const RECT kPromptRegion = {16, 205, 330, 226};
const RECT kCompletionRegion = {270, 96, 500, 152};
const RECT kStatusRegion = {20, 273, 300, 292};

class InstallerDialog : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        HMODULE exe = LoadLibraryExA(Exe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, exe);
        for (int id : {203, 213, 219, 220, 222, 224, 225})
            art[id] = driver::LoadArtPixels(exe, id);
        FreeLibrary(exe);
    }
    void SetUp() override {
        RemoveFixture();
        SeedEditors();
    }
    void TearDown() override {
        app.Kill();
        RemoveFixture();
    }
    void Launch() { ASSERT_TRUE(app.Start(Exe())) << "the dialog did not come up"; }
    // The background as it should show where nothing is drawn over it.
    Capture Background(POINT at, int width, int height) { return Crop(art[222], at.x, at.y, width, height); }
    void Click(POINT at, int dx, int dy) { app.Click(at.x + dx, at.y + dy); }

    // Chooses the browse entry at the position and waits for the folder picker.
    HWND OpenPicker(int position) {
        app.Choose(position);
        HWND picker = app.WaitForOtherDialog(10000);
        app.Settle();
        return picker;
    }
    // Clicks a row of the picker's folder tree (row 0 is the desktop at its top).
    void PickRow(HWND picker, int row) {
        HWND tree = FindWindowExA(picker, nullptr, WC_TREEVIEWA, nullptr);
        ASSERT_NE(nullptr, tree);
        int height = (int)SendMessageA(tree, TVM_GETITEMHEIGHT, 0, 0);
        POINT p = {70, height * row + height / 2};
        ClientToScreen(tree, &p);
        app.ClickScreen(p);
    }
    // Presses the picker's OK or Cancel with the pointer and waits until it is gone.
    void ClosePicker(HWND picker, int button) { EXPECT_TRUE(app.CloseOtherDialog(picker, button)); }
    // Waits for the finished state: the list moves out of sight.
    bool WaitFinished() {
        return driver::WaitUntil(10000, [&] { return app.ListRect().top >= 1000; });
    }

    static std::map<int, Capture> art;
    Installer app;
};
std::map<int, Capture> InstallerDialog::art;

TEST_F(InstallerDialog, ListsDiscoveredFoldersInDiscoveryOrderInASkinOfTheBackgroundsSize) {
    Launch();
    EXPECT_EQ(kSeededList, app.ListItems());
    EXPECT_EQ(0, app.Selection());

    RECT client;
    GetClientRect(app.dialog, &client);
    EXPECT_EQ(500, client.right);
    EXPECT_EQ(292, client.bottom);
    LONG style = GetWindowLongA(app.dialog, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
    RECT list = app.ListRect();
    EXPECT_EQ(16, list.left);
    EXPECT_EQ(232, list.top);
    EXPECT_EQ(469, list.right - list.left);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(app.dialog, 1034)));

    EXPECT_TRUE(app.ScreenShows(kInstallAt.x, kInstallAt.y, art[219]));
    EXPECT_TRUE(app.ScreenShows(kCancelAt.x, kCancelAt.y, art[203]));
    // The photo in the background stays as it is: the picture only shows when finished.
    EXPECT_TRUE(app.ScreenShows(6, 6, Background({6, 6}, 227, 198)));
}

TEST_F(InstallerDialog, BadgesFollowTheSelectedFolder) {
    Launch();
    struct Case {
        int position;
        bool show32, show64;
    } cases[] = {
        {1, false, true},  // "(64"
        {2, true, false},  // "(X86)"
        {0, true, true},   // neither
        {3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kSeededList[c.position]);
        app.Choose(c.position);
        EXPECT_TRUE(app.ScreenShows(kBadge32At.x, kBadge32At.y,
                                    c.show32 ? art[224] : Background(kBadge32At, 20, 19)));
        EXPECT_TRUE(app.ScreenShows(kBadge64At.x, kBadge64At.y,
                                    c.show64 ? art[225] : Background(kBadge64At, 20, 19)));
    }
}

TEST_F(InstallerDialog, UncheckingTheComponentHidesInstallAndDisarmsIt) {
    Launch();
    Click(kCheckbox, 0, 0);
    EXPECT_TRUE(app.ScreenShows(kInstallAt.x, kInstallAt.y, Background(kInstallAt, 60, 19)));

    // Enter (IDOK) does nothing while no component is checked; the command is handled
    // when SendMessage returns.
    SendMessageA(app.dialog, WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(fixture::Exists(kRoot + "\\Vendor Host\\Plug-Ins\\Quillane"));
    EXPECT_EQ(232, app.ListRect().top);

    Click(kCheckbox, 0, 0);
    EXPECT_TRUE(app.ScreenShows(kInstallAt.x, kInstallAt.y, art[219]));
}

TEST_F(InstallerDialog, InstallWritesTheBuildsThenFinishEndsTheProcess) {
    Launch();
    Click(kInstallAt, 30, 9);
    ASSERT_TRUE(WaitFinished()) << "not finished";

    std::string folder = kRoot + "\\Vendor Host\\Plug-Ins\\Quillane\\";
    EXPECT_TRUE(
        SameBytes(fixture::ReadFileText(SAMPLE_32), fixture::ReadFileText(folder + "Vellucent2.8bf")));
    EXPECT_TRUE(
        SameBytes(fixture::ReadFileText(SAMPLE_64), fixture::ReadFileText(folder + "Vellucent2(X64).8bf")));

    // Finished: the list is out of sight, FINISH and the photo show.
    EXPECT_GE(app.ListRect().top, 1000);
    EXPECT_TRUE(app.ScreenShows(kFinishAt.x, kFinishAt.y, art[220]));
    EXPECT_TRUE(app.ScreenShows(6, 6, art[213]));
    // The three completion lines, as the 16-pixel font draws them.
    EXPECT_TRUE(app.ScreenShows(kCompletionRegion.left, kCompletionRegion.top,
                                ExpectedText(art[222], kCompletionRegion, 16, 0,
                                             {{{274, 100}, "   Installation completed. Please"},
                                              {{274, 116}, "restart your image editor to"},
                                              {{274, 132}, "activate the plug-ins installed."}})));

    Click(kFinishAt, 30, 9);
    EXPECT_EQ(0, app.WaitExit(10000));
}

TEST_F(InstallerDialog, ASecondCopyEndsAtOnceAndLeavesTheFirstRunning) {
    Launch();
    Installer second;
    EXPECT_FALSE(second.Start(Exe()));
    EXPECT_EQ(0, second.WaitExit(10000));
    EXPECT_FALSE(app.Exited());

    // CANCEL before anything was installed: "cancelled by the user".
    Click(kCancelAt, 29, 9);
    EXPECT_EQ(1602, app.WaitExit(10000));
}

TEST_F(InstallerDialog, AFailedWriteIsReportedAndTheInstallCanBeRetried) {
    std::string folder = kRoot + "\\Vendor Host\\Plug-Ins\\Quillane\\";
    ASSERT_TRUE(fixture::MakeDirs(folder));
    fixture::WriteFileText(folder + "Vellucent2.8bf", "in use");
    SetFileAttributesA((folder + "Vellucent2.8bf").c_str(), FILE_ATTRIBUTE_READONLY);
    Launch();
    Click(kInstallAt, 30, 9);

    HWND box = app.WaitForOtherDialog(5000);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(app.dialog, GetWindow(box, GW_OWNER));
    std::string message = driver::WindowText(GetDlgItem(box, 0xFFFF));
    EXPECT_NE(std::string::npos, message.find(kSeededList[0] + "Vellucent2.8bf")) << message;
    EXPECT_NE(std::string::npos, message.find("INSTALL again")) << message;
    ASSERT_TRUE(app.CloseOtherDialog(box, IDOK));

    // Still the install state, the good copy untouched.
    EXPECT_EQ(232, app.ListRect().top);
    EXPECT_TRUE(app.ScreenShows(kInstallAt.x, kInstallAt.y, art[219]));
    EXPECT_EQ("in use", fixture::ReadFileText(folder + "Vellucent2.8bf"));

    SetFileAttributesA((folder + "Vellucent2.8bf").c_str(), FILE_ATTRIBUTE_NORMAL);
    Click(kInstallAt, 30, 9);
    EXPECT_TRUE(WaitFinished()) << "not finished";
    EXPECT_TRUE(app.OtherDialogs().empty());
    EXPECT_TRUE(
        SameBytes(fixture::ReadFileText(SAMPLE_32), fixture::ReadFileText(folder + "Vellucent2.8bf")));
}

TEST_F(InstallerDialog, ABrowsedFolderStandsBeforeTheBrowseEntryAndTheNextReplacesIt) {
    char documents[MAX_PATH] = "", desktop[MAX_PATH] = "";
    ASSERT_EQ(S_OK, SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, documents));
    ASSERT_EQ(S_OK, SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop));
    Launch();

    // The picker's tree starts at the desktop; its second child is the documents folder.
    HWND picker = OpenPicker(5);
    ASSERT_NE(nullptr, picker);
    PickRow(picker, 2);
    ClosePicker(picker, IDOK);
    std::vector<std::string> expected(kSeededList.begin(), kSeededList.end() - 1);
    expected.push_back(std::string(documents) + "\\");
    expected.push_back(kBrowse);
    EXPECT_EQ(expected, app.ListItems());
    EXPECT_EQ(5, app.Selection());

    picker = OpenPicker(6);
    ASSERT_NE(nullptr, picker);
    PickRow(picker, 0);
    ClosePicker(picker, IDOK);
    expected[5] = std::string(desktop) + "\\";
    EXPECT_EQ(expected, app.ListItems());
    EXPECT_EQ(5, app.Selection());

    // Cancelling keeps the browsed folder and goes back to the first one.
    picker = OpenPicker(6);
    ASSERT_NE(nullptr, picker);
    ClosePicker(picker, IDCANCEL);
    EXPECT_EQ(expected, app.ListItems());
    EXPECT_EQ(0, app.Selection());
}

// A folder named in Greek and Chinese, picked in the folder picker, lands in the list and
// gets the builds under its exact name.
TEST_F(InstallerDialog, AFolderNamedInAnyScriptIsPickedAndInstalledIntoExactly) {
    wchar_t desktop[MAX_PATH] = L"";
    ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop));
    const std::string named = fixture::U(desktop) + "\\\u03a8 \u76ee\u5f55";
    ASSERT_TRUE(fixture::MakeDirs(named));
    struct Removal {
        std::string folder;
        ~Removal() { fixture::RemoveTree(folder); }
    } removal{named};
    Launch();
    // The tree: the desktop, My Computer, the documents, two places of the shell that are no
    // folders, then the desktop folder's own folders.
    HWND picker = OpenPicker(5);
    ASSERT_NE(nullptr, picker);
    PickRow(picker, 5);
    ClosePicker(picker, IDOK);
    ASSERT_EQ(named + "\\", app.ListItems()[5]);
    Click(kInstallAt, 30, 9);
    ASSERT_TRUE(WaitFinished()) << "not finished";
    EXPECT_EQ((std::vector<std::string>{"Vellucent2(X64).8bf", "Vellucent2.8bf"}), fixture::NamesIn(named + "\\"));
    app.MovePointer(150, 150);  // off INSTALL's place, where the next test's dialog comes up
}

TEST_F(InstallerDialog, ACancelledBrowseReturnsToTheFirstFolder) {
    Launch();
    app.Choose(2);  // "(X86)": the 32-bit build only
    HWND picker = OpenPicker(5);
    ASSERT_NE(nullptr, picker);
    ClosePicker(picker, IDCANCEL);
    EXPECT_EQ(0, app.Selection());
    EXPECT_EQ(kSeededList, app.ListItems());
    // The first folder is the target again: both badges.
    EXPECT_TRUE(app.ScreenShows(kBadge32At.x, kBadge32At.y, art[224]));
    EXPECT_TRUE(app.ScreenShows(kBadge64At.x, kBadge64At.y, art[225]));
}

// A registry text naming a drive that has no medium (a card reader or DVD drive left empty)
// is probed like any missing folder: the dialog comes up with the other folders and no
// system box asks for a disk.
TEST_F(InstallerDialog, ADriveWithoutAMediumIsProbedWithoutABox) {
    RemoveFixture();
    char prefix[MAX_PATH] = "";
    ASSERT_TRUE(GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH)) << "the runner names its prefix";
    const std::string drive = std::string(prefix) + "/dosdevices/r:";
    // As near an empty card reader as Wine comes: a drive letter whose mount point leads
    // nowhere (Wine shows no "no disk" box in any case; Windows would, without SetErrorMode).
    ASSERT_TRUE(fixture::RunUnix("ln -sfn /nonexistent/vellucent-no-medium '" + drive + "'"));
    ASSERT_FALSE(fixture::Exists("R:\\"));
    ASSERT_TRUE(fixture::MakeDirs(kRoot + "\\Present\\Plug-ins"));
    fixture::SetString(HKEY_CURRENT_USER, "Software\\Quillane\\Media", "PluginPath1", "R:\\Editor\\Plug-ins");
    fixture::SetString(HKEY_CURRENT_USER, "Software\\Quillane\\Media", "PluginPath2", kRoot + "\\Present\\Plug-ins");
    bool started = app.Start(Exe());
    fixture::RunUnix("rm -f '" + drive + "'");
    ASSERT_TRUE(started) << "the dialog did not come up";
    EXPECT_EQ((std::vector<std::string>{"C:\\E2E\\Present\\Plug-Ins\\Quillane\\", kBrowse}), app.ListItems());
    EXPECT_TRUE(app.OtherDialogs().empty());
    EXPECT_EQ(1u, driver::DialogsOf(app.pid()).size());
}

// On a machine where no editor is found the list holds only the browse entry, selected;
// INSTALL then asks for a folder: cancelled, nothing happens; a folder chosen is installed
// into at once, as if picked from the list.
TEST_F(InstallerDialog, WithNothingFoundInstallAsksForTheFolderAndInstallsThere) {
    RemoveFixture();
    char documents[MAX_PATH] = "";
    ASSERT_EQ(S_OK, SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, documents));
    const std::string target = std::string(documents) + "\\";
    DeleteFileA((target + "Vellucent2.8bf").c_str());
    DeleteFileA((target + "Vellucent2(X64).8bf").c_str());
    Launch();
    EXPECT_EQ(std::vector<std::string>{kBrowse}, app.ListItems());
    EXPECT_EQ(0, app.Selection());

    Click(kInstallAt, 30, 9);
    HWND picker = app.WaitForOtherDialog(10000);
    ASSERT_NE(nullptr, picker) << "INSTALL on the browse entry opened no picker";
    ClosePicker(picker, IDCANCEL);
    EXPECT_EQ(std::vector<std::string>{kBrowse}, app.ListItems());
    EXPECT_EQ(232, app.ListRect().top);
    EXPECT_FALSE(fixture::Exists(target + "Vellucent2.8bf"));

    // The picker's tree starts at the desktop; its second child is the documents folder.
    Click(kInstallAt, 30, 9);
    picker = app.WaitForOtherDialog(10000);
    ASSERT_NE(nullptr, picker);
    app.Settle();
    PickRow(picker, 2);
    ClosePicker(picker, IDOK);
    EXPECT_TRUE(WaitFinished()) << "the chosen folder was not installed into";
    EXPECT_EQ((std::vector<std::string>{target, kBrowse}), app.ListItems());
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_64), fixture::ReadFileText(target + "Vellucent2(X64).8bf")));
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_32), fixture::ReadFileText(target + "Vellucent2.8bf")));
    DeleteFileA((target + "Vellucent2.8bf").c_str());
    DeleteFileA((target + "Vellucent2(X64).8bf").c_str());
}

// DLLs that the shell, its folder picker and the common controls load by name, planted
// beside a copy of the installer the way a download folder may hold them, with Wine told
// to prefer such native DLLs, as Windows' search order would find them. Not planted:
// what Wine's own user32 loads before the program's first line runs (version, imm32).
const char* const kPlantedNames[] = {
    "comctl32", "uxtheme", "propsys", "dwmapi",  "cryptbase", "oleacc",   "clbcatq",  "ntmarta",
    "userenv",  "apphelp", "profapi", "sspicli", "winmm",     "shfolder", "shell32",  "ole32",
    "shlwapi",  "comdlg32", "oleaut32", "setupapi", "msimg32", "riched20", "usp10",   "winspool",
    "shcore",   "windowscodecs", "msacm32", "combase", "rpcrt4",
};

TEST_F(InstallerDialog, LoadsNoDllFromItsOwnFolderThroughPickerInstallAndFinish) {
    const std::string folder = "C:\\e2e-planted";
    fixture::RemoveTree(folder);
    ASSERT_TRUE(fixture::MakeDirs(folder));
    // A copy under a name of its own: Wine's per-program overrides then reach only it.
    const std::string exe = folder + "\\Setup.exe";
    const std::string overrides = "Software\\Wine\\AppDefaults\\Setup.exe\\DllOverrides";
    ASSERT_TRUE(CopyFileA(Exe().c_str(), exe.c_str(), FALSE));
    for (const char* name : kPlantedNames) {
        ASSERT_TRUE(CopyFileA(driver::WinePath(PLANTED_DLL).c_str(), (folder + "\\" + name + ".dll").c_str(), FALSE));
        fixture::SetString(HKEY_CURRENT_USER, overrides, name, "native,builtin");
    }
    bool started = app.Start(exe);
    fixture::DeleteKey(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\Setup.exe");
    ASSERT_TRUE(started) << "the dialog did not come up";

    HWND picker = OpenPicker(5);
    ASSERT_NE(nullptr, picker) << "the folder picker did not open";
    ClosePicker(picker, IDCANCEL);
    Click(kInstallAt, 30, 9);
    ASSERT_TRUE(WaitFinished()) << "not finished";
    Click(kFinishAt, 30, 9);
    EXPECT_EQ(0, app.WaitExit(10000));

    std::string target = kRoot + "\\Vendor Host\\Plug-Ins\\Quillane\\";
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_64), fixture::ReadFileText(target + "Vellucent2(X64).8bf")));
    for (const char* name : kPlantedNames) {
        std::string record = folder + "\\" + name + ".dll.loaded";
        EXPECT_FALSE(fixture::Exists(record)) << name << ".dll was loaded by " << fixture::ReadFileText(record);
    }
    fixture::RemoveTree(folder);
}

// What a careless or hostile program may leave in the scanned trees.
void SeedHostileRegistry(std::vector<std::string>* expected) {
    const std::string base = kRoot + "\\Hostile";
    // A chain 40 levels deep; the walk goes 19 levels below the vendor key.
    std::string deep = "Software\\Quillane\\Deep";
    for (int level = 1; level <= 40; ++level) {
        deep += "\\L" + std::to_string(level);
        if (level == 10 || level == 25) {
            std::string folder = base + "\\Level" + std::to_string(level);
            ASSERT_TRUE(fixture::MakeDirs(folder));
            fixture::SetString(HKEY_CURRENT_USER, deep, "PluginPath", folder);
        }
    }
    expected->push_back("C:\\E2E\\Hostile\\Level10\\Quillane\\");

    // Junk under a key whose path passes the filter, so that every value is looked at.
    const std::string junk = "Software\\Quillane\\Junk\\Plugins";
    const DWORD types[] = {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ, REG_QWORD};
    int n = 0;
    for (DWORD type : types) {
        for (size_t size : {255, 256, 300, 2000}) {
            std::string data = "C:\\" + std::string(size, 'A');
            data.resize(size);  // no terminator
            fixture::SetValue(HKEY_CURRENT_USER, junk, "Plugin" + std::to_string(n++), type, data.data(), (DWORD)size);
        }
    }
    const std::string texts[] = {
        "", "\"", "\"\"", "   ", "c:\\..", "C:\\.\\.\\.", "C:\\..\\..\\..\\..", "C:" + std::string(253, '\\'),
        "C:\\e2e\\..\\Quillane", "\xC3\xA9\xE8\xFF\x80:\\\x81\x90", "C:\\e2e\\Hostile\\\xE9\xE8\xFF\\missing",
        "\"C:\\e2e\\Hostile\\" + std::string(225, 'q') + "\\x",
    };
    for (const std::string& text : texts)
        fixture::SetString(HKEY_CURRENT_USER, junk, "Plugin" + std::to_string(n++), text);
    fixture::SetString(HKEY_CURRENT_USER, junk, "Plugin" + std::string(249, 'n'), "C:\\..");  // 255 characters
    fixture::SetString(HKEY_CURRENT_USER, junk, "Plugin" + std::string(300, 'n'), "C:\\.");
    fixture::SetString(HKEY_CURRENT_USER, junk, "Plugin" + std::string(1000, 'n'), "C:\\..\\..");

    // Thirty distinct plug-in folders: the list takes the first ones found.
    for (int i = 0; i < 30; ++i) {
        std::string name = (i < 10 ? "F0" : "F") + std::to_string(i);
        ASSERT_TRUE(fixture::MakeDirs(base + "\\" + name));
        fixture::SetString(HKEY_CURRENT_USER, "Software\\Quillane\\Many", "PluginPath" + name, base + "\\" + name);
        if (expected->size() < 20) expected->push_back("C:\\E2E\\Hostile\\" + name + "\\Quillane\\");
    }
    expected->push_back(kBrowse);

    // The application lookups, empty or of a type they do not read.
    fixture::SetString(HKEY_LOCAL_MACHINE, kAppPaths, "", "", KEY_WOW64_32KEY);
    fixture::SetString(HKEY_LOCAL_MACHINE, kAppPaths, "", "C:\\e2e\\Fireworks\\fireworks.exe", KEY_WOW64_64KEY,
                       REG_EXPAND_SZ);
    fixture::SetString(HKEY_CLASSES_ROOT, "PI3.Image\\shell\\open\\command", "", "\"C:\\e2e\\Hostile\\F00\\pi3.exe\"",
                       0, REG_EXPAND_SZ);
}

TEST_F(InstallerDialog, AHostileRegistryListsAtMostTwentyFoldersInOrderAndInstalls) {
    RemoveFixture();
    std::vector<std::string> expected;
    SeedHostileRegistry(&expected);
    Launch();
    EXPECT_EQ(expected, app.ListItems());
    EXPECT_FALSE(app.Exited());

    app.Choose(5);
    Click(kInstallAt, 30, 9);
    ASSERT_TRUE(WaitFinished()) << "not finished";
    std::string folder = kRoot + "\\Hostile\\F04\\Quillane\\";
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_32), fixture::ReadFileText(folder + "Vellucent2.8bf")));
    Click(kFinishAt, 30, 9);
    EXPECT_EQ(0, app.WaitExit(10000));
}

TEST_F(InstallerDialog, PromptStandsAboveTheListAndTheStatusStripShowsTheButtonsTextInWhite) {
    Launch();
    Capture prompt = ExpectedText(art[222], kPromptRegion, 13, 0,
                                  {{{20, 206}, "Select folder where setup will install files:"}});
    EXPECT_TRUE(app.ScreenShows(kPromptRegion.left, kPromptRegion.top, prompt));
    // Over INSTALL the strip shows the buttons' status text; away from it, nothing.
    Capture status = ExpectedText(art[222], kStatusRegion, 13, 0xFFFFFF, {{{20, 273}, BUTTON_CAPTION}});
    app.MovePointer(kInstallAt.x + 30, kInstallAt.y + 9);
    EXPECT_TRUE(app.ScreenShows(kStatusRegion.left, kStatusRegion.top, status));
    app.MovePointer(150, 150);
    EXPECT_TRUE(app.ScreenShows(kStatusRegion.left, kStatusRegion.top,
                                Crop(art[222], kStatusRegion.left, kStatusRegion.top, 280, 19)));
}

TEST_F(InstallerDialog, FinishedStateShowsTheCompletionLinesInTheLargerFontAndNothingOfTheInstallState) {
    Launch();
    Click(kInstallAt, 30, 9);
    ASSERT_TRUE(WaitFinished());
    Capture lines = ExpectedText(art[222], kCompletionRegion, 16, 0,
                                 {{{274, 100}, "   Installation completed. Please"},
                                  {{274, 116}, "restart your image editor to"},
                                  {{274, 132}, "activate the plug-ins installed."}});
    EXPECT_TRUE(app.ScreenShows(kCompletionRegion.left, kCompletionRegion.top, lines));
    // The prompt, INSTALL and CANCEL are gone; FINISH stands where CANCEL was.
    EXPECT_TRUE(app.ScreenShows(kPromptRegion.left, kPromptRegion.top,
                                Crop(art[222], kPromptRegion.left, kPromptRegion.top, 314, 21)));
    EXPECT_TRUE(app.ScreenShows(kInstallAt.x, kInstallAt.y, Background(kInstallAt, 60, 19)));
    EXPECT_TRUE(app.ScreenShows(kFinishAt.x, kFinishAt.y, art[220]));

    // The install ran once: the finished state's IDOK ends the dialog and writes nothing.
    std::string folder = kRoot + "\\Vendor Host\\Plug-Ins\\Quillane\\";
    ASSERT_TRUE(DeleteFileA((folder + "Vellucent2.8bf").c_str()));
    PostMessageA(app.dialog, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(0, app.WaitExit(10000));
    EXPECT_FALSE(fixture::Exists(folder + "Vellucent2.8bf"));
}

// At start the badges already follow the first folder; with no folder at all both show.
TEST_F(InstallerDialog, BadgesAreSetAtStart) {
    RemoveFixture();
    ASSERT_TRUE(fixture::MakeDirs(kRoot + "\\Program Files (x86)\\Editor\\Plug-ins"));
    fixture::SetString(HKEY_CURRENT_USER, "Software\\Quillane\\Vellucent", "PluginFolder",
                       kRoot + "\\Program Files (x86)\\Editor\\Plug-ins");
    Launch();
    EXPECT_TRUE(app.ScreenShows(kBadge32At.x, kBadge32At.y, art[224]));
    EXPECT_TRUE(app.ScreenShows(kBadge64At.x, kBadge64At.y, Background(kBadge64At, 20, 19)));
    app.Kill();

    RemoveFixture();
    Launch();
    EXPECT_EQ(std::vector<std::string>{kBrowse}, app.ListItems());
    EXPECT_TRUE(app.ScreenShows(kBadge32At.x, kBadge32At.y, art[224]));
    EXPECT_TRUE(app.ScreenShows(kBadge64At.x, kBadge64At.y, art[225]));
}

// A list closed without a choice keeps the target folder and its badges.
TEST_F(InstallerDialog, AListClosedWithoutAChoiceKeepsTheTarget) {
    Launch();
    app.Choose(2);  // "(X86)": only the 32-bit badge
    SendMessageW(app.List(), CB_SETCURSEL, 1, 0);  // the list shows another row...
    SendMessageW(app.dialog, WM_COMMAND, MAKEWPARAM(1033, CBN_SELENDCANCEL), (LPARAM)app.List());  // ...not chosen
    EXPECT_TRUE(app.ScreenShows(kBadge32At.x, kBadge32At.y, art[224]));
    EXPECT_TRUE(app.ScreenShows(kBadge64At.x, kBadge64At.y, Background(kBadge64At, 20, 19)));
    // INSTALL writes into the folder that was chosen, not the one the list showed.
    SendMessageW(app.List(), CB_SETCURSEL, 2, 0);
    Click(kInstallAt, 30, 9);
    ASSERT_TRUE(WaitFinished());
    std::string chosen = kRoot + "\\Program Files (x86)\\Photoshop\\Plug-ins\\Quillane\\";
    EXPECT_TRUE(fixture::Exists(chosen + "Vellucent2.8bf"));
    EXPECT_FALSE(fixture::Exists(chosen + "Vellucent2(X64).8bf"));
}

// Jasc's and Xara's trees and the PI3.Image file class reach the list, and the install
// log names each source.
TEST_F(InstallerDialog, EveryDiscoveryStepReachesTheListAndTheLog) {
    RemoveFixture();
    for (const char* f : {"Jasc\\Plugins", "Xara\\Plug-ins", "PI3\\plugin"})
        ASSERT_TRUE(fixture::MakeDirs(kRoot + "\\" + f));
    fixture::SetString(HKEY_CURRENT_USER, "Software\\Jasc\\Paint Shop Pro\\8\\Plugins", "Dir1", kRoot + "\\Jasc\\Plugins");
    fixture::SetString(HKEY_LOCAL_MACHINE, "Software\\Xara\\XaraX\\Plug-ins", "Path", kRoot + "\\Xara\\Plug-ins",
                       KEY_WOW64_32KEY);
    fixture::SetString(HKEY_CLASSES_ROOT, "PI3.Image\\shell\\open\\command", "", "\"" + kRoot + "\\PI3\\pi3.exe\" \"%1\"",
                       KEY_WOW64_32KEY);
    fixture::WriteFileText("C:\\inst581.txt", "");
    Launch();
    std::string log = fixture::ReadFileText("C:\\inst581.txt");
    DeleteFileA("C:\\inst581.txt");
    EXPECT_EQ((std::vector<std::string>{"C:\\E2E\\Jasc\\Plugins\\Quillane\\", "C:\\E2E\\Xara\\Plug-Ins\\Quillane\\",
                                        "C:\\E2E\\Pi3\\Plugin\\Quillane\\", kBrowse}),
              app.ListItems());
    EXPECT_EQ("\r\n\r\nWow64\r\n"
              "x32 HKEY_CURRENT_USER   software\\jasc\\paint shop pro\\8\\plugins  Dir1    C:\\e2e\\Jasc\\Plugins\r\n"
              "x32 HKEY_LOCAL_MACHINE  software\\xara\\xarax\\plug-ins  Path    C:\\e2e\\Xara\\Plug-ins\r\n"
              "x32 shell  C:\\e2e\\PI3\\plugin\r\n",
              log);
}

// The copy that tools/sign-test.sh (the "signing" test, which CTest runs first) signed with
// a throw-away certificate: its stored payloads expand to the builds, and it runs.
TEST_F(InstallerDialog, TheSignedCopyCarriesThePayloadsAndRuns) {
    const std::string signedExe = driver::WinePath(SIGNED_EXE);
    ASSERT_TRUE(fixture::Exists(signedExe)) << "no signed copy: tools/sign-test.sh makes it";
    HMODULE exe = LoadLibraryExA(signedExe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, exe);
    auto payload = [&](const char* name, int type) {
        HRSRC found = FindResourceA(exe, name, MAKEINTRESOURCEA(type));
        DWORD size = 0;
        BYTE* expanded = found ? ExpandPayload((const BYTE*)LockResource(LoadResource(exe, found)),
                                               SizeofResource(exe, found), &size)
                               : nullptr;
        std::string bytes = expanded ? std::string((const char*)expanded, size) : std::string();
        if (expanded) HeapFree(GetProcessHeap(), 0, expanded);
        return bytes;
    };
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_32), payload("VELLUCENT2.8BF", 3000)));
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_64), payload("VELLUCENT2(X64).8BF", 3001)));
    FreeLibrary(exe);
    ASSERT_TRUE(app.Start(signedExe)) << "the signed copy showed no dialog";
    EXPECT_EQ(kSeededList, app.ListItems());
}

}  // namespace
