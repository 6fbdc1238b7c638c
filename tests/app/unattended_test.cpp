// End-to-end: the command line as deployment tools use it. /S installs without any window
// into every discovered folder or the /D= one, with an exit code for every outcome and a
// /LOG file; without /S, /D= preselects the folder and /? shows the usage.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installer_driver.h"
#include "support/fixtures.h"

namespace {

using driver::Installer;
using driver::SameBytes;
using driver::SilentRun;

const std::string kRoot = "C:\\e2e-silent";
using driver::kEntryKey;
const std::string kProductFolder = "C:\\Program Files\\" VENDOR_COMPANY "\\" PRODUCT_NAME "\\";
const std::string kOwnFolder = kProductFolder + "Plug-ins\\";
const std::string kLog = kRoot + "-log\\setup.log";
const std::vector<std::string> kPair = {"Vellucent2(X64).8bf", "Vellucent2.8bf"};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

using driver::RunSetup;

class Unattended : public driver::InstallerTest {
  protected:
    void Clean() override {
        driver::CleanMachine(kRoot);
        fixture::RemoveTree(kProductFolder);
        DeleteFileA(kProductFolder.substr(0, kProductFolder.size() - 1).c_str());
    }
    // A folder discovered under the vendor's key; its target is folder + "Quillane\".
    std::string Seed(const std::string& folder,
                     const std::string& value,
                     HKEY root = HKEY_CURRENT_USER,
                     REGSAM view = 0) {
        EXPECT_TRUE(fixture::MakeDirs(folder));
        fixture::SetString(root, "Software\\Quillane\\Silent", value, folder, view);
        return folder + "\\Quillane\\";
    }
    std::string Log() { return fixture::ReadFileText(kLog); }
};

TEST_F(Unattended, InstallsIntoEveryDiscoveredFolderWithItsBuildsAndNoWindow) {
    std::string neutral = Seed(kRoot + "\\Editor\\Plug-ins", "PluginPath1");
    std::string x86 = Seed(kRoot + "\\Program Files (x86)\\Editor\\Plug-ins", "PluginPath2");
    std::string machine =
        Seed(kRoot + "\\Machine\\Plug-ins", "PluginPath", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
    SilentRun run = RunSetup("/S /LOG=" + kLog);
    EXPECT_FALSE(run.sawWindow) << "a window came up: " << run.windowText;
    EXPECT_EQ(0, run.exitCode) << Log();

    std::string sample32 = fixture::ReadFileText(SAMPLE_32), sample64 = fixture::ReadFileText(SAMPLE_64);
    // The list's rule: both builds in a neutral folder, only the 32-bit one in an (x86) one.
    struct {
        std::string target;
        std::vector<std::string> files;
    } expected[] = {{neutral, kPair}, {x86, {"Vellucent2.8bf"}}, {machine, kPair}};
    std::string log = Log();
    for (const auto& e : expected) {
        SCOPED_TRACE(e.target);
        EXPECT_EQ(e.files, fixture::NamesIn(e.target));
        EXPECT_TRUE(SameBytes(sample32, fixture::ReadFileText(e.target + "Vellucent2.8bf")));
        if (e.files.size() == 2)
            EXPECT_TRUE(SameBytes(sample64, fixture::ReadFileText(e.target + "Vellucent2(X64).8bf")));
        // The list capitalises the words of the folder it shows.
        std::string shown = e.target;
        CharUpperBuffA(&shown[0], (DWORD)shown.size());
        std::string upperLog = log;
        CharUpperBuffA(&upperLog[0], (DWORD)upperLog.size());
        EXPECT_TRUE(Contains(upperLog, "FOLDER FOUND: " + shown)) << log;
        EXPECT_TRUE(Contains(upperLog, "WRITTEN: " + shown + "VELLUCENT2.8BF")) << log;
    }
    EXPECT_TRUE(Contains(log, "Command line: /S /LOG=" + kLog)) << log;
    EXPECT_TRUE(Contains(log, "setup " PRODUCT_VERSION_FULL)) << log;
    EXPECT_TRUE(Contains(log, "Exit code: 0\r\n")) << log;
    EXPECT_FALSE(Contains(log, "Not written")) << log;
}

// /D= takes the rest of the line, spaces included, quotes optional; only that folder is
// installed into, made by the setup (one level, as INSTALL makes it).
TEST_F(Unattended, AGivenFolderIsMadeAndIsTheOnlyOneInstalledInto) {
    std::string discovered = Seed(kRoot + "\\Editor\\Plug-ins", "PluginPath");
    ASSERT_TRUE(fixture::MakeDirs(kRoot + "\\Given Place"));
    struct {
        const char* label;
        std::string arguments;
        std::string folder;
    } cases[] = {
        {"spaces, no quotes", "/s /D=" + kRoot + "\\Given Place\\New Folder",
         kRoot + "\\Given Place\\New Folder\\"},
        {"quoted, log first", "/LOG=\"" + kLog + "\" /S /D=\"" + kRoot + "\\Given Place\\Quoted\"",
         kRoot + "\\Given Place\\Quoted\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_FALSE(fixture::Exists(c.folder));
        SilentRun run = RunSetup(c.arguments);
        EXPECT_FALSE(run.sawWindow) << run.windowText;
        EXPECT_EQ(0, run.exitCode);
        EXPECT_EQ(kPair, fixture::NamesIn(c.folder));
        EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_64),
                              fixture::ReadFileText(c.folder + "Vellucent2(X64).8bf")));
    }
    EXPECT_FALSE(fixture::Exists(discovered));
    EXPECT_TRUE(Contains(Log(), "Installing into: " + kRoot + "\\Given Place\\Quoted\\")) << Log();
}

// A plug-in held open (no sharing at all) cannot be replaced: 1603, the other build is in
// place and said to be, the held one is named in the log with its error.
TEST_F(Unattended, AFileThatCannotBeReplacedFailsWith1603AndIsNamedInTheLog) {
    std::string target = Seed(kRoot + "\\Held\\Plug-ins", "PluginPath");
    ASSERT_TRUE(fixture::MakeDirs(target));
    fixture::WriteFileText(target + "Vellucent2.8bf", "older");
    HANDLE held =
        CreateFileA((target + "Vellucent2.8bf").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    SilentRun run = RunSetup("/S /LOG=" + kLog);
    CloseHandle(held);
    EXPECT_FALSE(run.sawWindow) << run.windowText;
    EXPECT_EQ(1603, run.exitCode);
    EXPECT_EQ("older", fixture::ReadFileText(target + "Vellucent2.8bf"));
    EXPECT_TRUE(
        SameBytes(fixture::ReadFileText(SAMPLE_64), fixture::ReadFileText(target + "Vellucent2(X64).8bf")));
    std::string log = Log();
    std::string upper = log;
    CharUpperBuffA(&upper[0], (DWORD)upper.size());
    std::string file = target + "Vellucent2.8bf";
    CharUpperBuffA(&file[0], (DWORD)file.size());
    // Windows and Wine refuse the replace of a file open without delete sharing as access
    // denied; the log gives the code and the system's text for it.
    EXPECT_TRUE(Contains(upper, "NOT WRITTEN: " + file + " (ERROR 5: ")) << log;
    EXPECT_FALSE(Contains(upper, "WRITTEN: " + file + "\r\n")) << log;
    EXPECT_TRUE(Contains(upper, "WRITTEN: " + file.substr(0, file.size() - 14) + "VELLUCENT2(X64).8BF"))
        << log;
    EXPECT_TRUE(Contains(log, "Exit code: 1603")) << log;
}

// While the dialog of another copy is up, an unattended run ends at once with 1618 and
// leaves the running copy as it was; the dialog copy stays quiet as it always did.
TEST_F(Unattended, AnotherCopyRunningGives1618AndIsLeftAlone) {
    std::string target = Seed(kRoot + "\\Busy\\Plug-ins", "PluginPath");
    ASSERT_TRUE(app.Start(driver::WinePath(INSTALLER_EXE))) << "the dialog did not come up";
    std::vector<std::string> items = app.ListItems();
    SilentRun run = RunSetup("/S /LOG=" + kLog);
    EXPECT_FALSE(run.sawWindow) << run.windowText;
    EXPECT_EQ(1618, run.exitCode);
    EXPECT_TRUE(Contains(Log(), "Another copy")) << Log();
    EXPECT_FALSE(fixture::Exists(target));
    EXPECT_EQ(0, RunSetup("/D=" + kRoot + "\\Other").exitCode);
    EXPECT_FALSE(app.Exited());
    EXPECT_EQ(items, app.ListItems());
    EXPECT_EQ(1u, driver::DialogsOf(app.pid()).size());
}

// Nothing found and no /D= (a machine without an editor yet, winget's validation machine):
// the plug-in goes into its own folder under Program Files, both builds, removable.
TEST_F(Unattended, NoEditorFoundInstallsIntoTheOwnFolder) {
    SilentRun run = RunSetup("/S /LOG=" + kLog);
    EXPECT_FALSE(run.sawWindow) << run.windowText;
    EXPECT_EQ(0, run.exitCode) << Log();
    EXPECT_TRUE(Contains(Log(), "No image editor found; the plug-in goes into its own folder: " + kOwnFolder))
        << Log();
    EXPECT_EQ(kPair, fixture::NamesIn(kOwnFolder));
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_64),
                          fixture::ReadFileText(kOwnFolder + "Vellucent2(X64).8bf")));
    HKEY entry;
    ASSERT_EQ(0, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEntryKey, 0, KEY_READ | KEY_WOW64_32KEY, &entry));
    RegCloseKey(entry);
    EXPECT_EQ(0, RunSetup("/U /S").exitCode);
    EXPECT_FALSE(fixture::Exists(kOwnFolder));
}

// The switches other installers take, as scripts and winget pass them: installed, no
// window; /DIR= as /D=; /LOG alone writes a log in the Windows folder's Temp named for the
// setup.
TEST_F(Unattended, OtherInstallersSwitchesMeanTheSame) {
    ASSERT_TRUE(fixture::MakeDirs(kRoot));
    char windows[MAX_PATH];
    ASSERT_NE(0u, GetSystemWindowsDirectoryA(windows, MAX_PATH));
    std::string tempLog = std::string(windows) + "\\Temp\\VellucentSetup-x64.log";
    DeleteFileA(tempLog.c_str());
    struct {
        std::string arguments;
        std::string folder;
    } cases[] = {
        {"/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /SP- /D=" + kRoot + "\\Very", kRoot + "\\Very\\"},
        {"/SILENT /NOCANCEL /DIR=" + kRoot + "\\Dir", kRoot + "\\Dir\\"},
        {"/QUIET /LOG /D=" + kRoot + "\\Quiet", kRoot + "\\Quiet\\"},
        {"/qn /D=" + kRoot + "\\Qn", kRoot + "\\Qn\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        SilentRun run = RunSetup(c.arguments);
        EXPECT_FALSE(run.sawWindow) << run.windowText;
        EXPECT_EQ(0, run.exitCode);
        EXPECT_EQ(kPair, fixture::NamesIn(c.folder));
    }
    EXPECT_TRUE(Contains(fixture::ReadFileText(tempLog), "Exit code: 0")) << tempLog;
    DeleteFileA(tempLog.c_str());
}

// /D= makes every missing level; a later /S without /D= upgrades that folder too, as every
// folder installed into before; the removal takes the levels it made.
TEST_F(Unattended, AGivenFolderIsMadeWholeAndUpgradedLater) {
    const std::string deep = kRoot + "\\Custom\\Deep\\Plug-ins\\";
    ASSERT_FALSE(fixture::Exists(kRoot));
    SilentRun run = RunSetup("/S /D=" + deep);
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ(kPair, fixture::NamesIn(deep));
    for (const std::string& name : kPair)
        fixture::WriteFileText(deep + name, "an older build");
    SilentRun upgrade = RunSetup("/S /LOG=" + kLog);
    EXPECT_EQ(0, upgrade.exitCode) << Log();
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(SAMPLE_32), fixture::ReadFileText(deep + "Vellucent2.8bf")));
    EXPECT_TRUE(
        SameBytes(fixture::ReadFileText(SAMPLE_64), fixture::ReadFileText(deep + "Vellucent2(X64).8bf")));
    EXPECT_TRUE(Contains(Log(), "Installed into before: " + deep)) << Log();
    // The record's own lines (the folders it made) are never taken for an editor's folder.
    EXPECT_FALSE(Contains(Log(), "Folder found")) << Log();
    // The removal takes the builds and every level the install made.
    EXPECT_EQ(0, RunSetup("/U /S").exitCode);
    EXPECT_FALSE(fixture::Exists(kRoot + "\\Custom"));
}

// The product's own folder, where the install lock and the uninstaller go, cannot be made
// (a file lies in its place): nothing is installed that nothing could remove, and the run
// says it failed, and why.
TEST_F(Unattended, AnInstallThatCouldNotBeRemovedLaterInstallsNothing) {
    const std::string folder = kRoot + "\\Unremovable\\";
    ASSERT_TRUE(fixture::MakeDirs(
        kProductFolder.substr(0, kProductFolder.size() - 1 - std::string(PRODUCT_NAME).size())));
    fixture::WriteFileText(kProductFolder.substr(0, kProductFolder.size() - 1), "not a folder");
    SilentRun run = RunSetup("/S /LOG=" + kLog + " /D=" + folder);
    EXPECT_EQ(1603, run.exitCode) << Log();
    EXPECT_FALSE(fixture::Exists(folder));
    EXPECT_TRUE(Contains(Log(), "Setup cannot take its install lock in " + kProductFolder)) << Log();
    EXPECT_EQ("not a folder", fixture::ReadFileText(kProductFolder.substr(0, kProductFolder.size() - 1)));
}

// Another program holding a mutex of the dialog's name blocks no unattended run.
TEST_F(Unattended, AMutexOfTheDialogsNameBlocksNothing) {
    HANDLE squatter = CreateMutexA(nullptr, TRUE, " ");
    ASSERT_NE(nullptr, squatter);
    SilentRun run = RunSetup("/S /D=" + kRoot + "\\Squatted");
    CloseHandle(squatter);
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ(kPair, fixture::NamesIn(kRoot + "\\Squatted\\"));
}

// A bad command line installs nothing: 1639, silently with /S, with the usage otherwise.
TEST_F(Unattended, ABadCommandLineGives1639) {
    std::string target = Seed(kRoot + "\\Bad\\Plug-ins", "PluginPath");
    const char* silent[] = {"/S /X",
                            "/S /LOG=",
                            "/S /D=relative\\folder",
                            "/S /D=",
                            "/s /silently",
                            "/S /D=C:\\a?b",
                            "/X/S",
                            "/S /D=\\\\.\\pipe\\x",
                            "/S /D=C:\\x\\..\\y",
                            "/S /D=C:\\NUL\\y"};
    for (const char* arguments : silent) {
        SCOPED_TRACE(arguments);
        SilentRun run = RunSetup(arguments);
        EXPECT_FALSE(run.sawWindow) << run.windowText;
        EXPECT_EQ(1639, run.exitCode);
    }
    EXPECT_FALSE(fixture::Exists(target));
    // Glued, /S and /U are both switches: a removal without any window.
    SilentRun glued = RunSetup("/S/U");
    EXPECT_FALSE(glued.sawWindow) << glued.windowText;
    EXPECT_EQ(0, glued.exitCode);

    // Without /S the usage text says what is wrong; closing it ends the run.
    struct {
        const char* arguments;
        long code;
    } shown[] = {{"/X", 1639}, {"/SILENTLY", 1639}, {"/?", 0}, {"/help", 0}};
    for (const auto& c : shown) {
        SCOPED_TRACE(c.arguments);
        Installer usage;
        ASSERT_TRUE(usage.Start(driver::WinePath(INSTALLER_EXE), 20000, c.arguments)) << "no usage box";
        std::string text = driver::WindowText(GetDlgItem(usage.dialog, 0xFFFF));
        EXPECT_TRUE(Contains(text, "/LOG=file")) << text;
        EXPECT_TRUE(Contains(text, "1618")) << text;
        usage.ClickWindow(GetDlgItem(usage.dialog, IDOK));
        EXPECT_EQ(c.code, usage.WaitExit(10000));
    }
    EXPECT_FALSE(fixture::Exists(target));
}

// Without /S, /D= opens the dialog with that folder as the selected item, before the
// browse entry; INSTALL then installs there.
TEST_F(Unattended, TheDialogOpensWithTheGivenFolderSelected) {
    Seed(kRoot + "\\Editor\\Plug-ins", "PluginPath");
    std::string given = kRoot + "\\Chosen By Admin\\";
    ASSERT_TRUE(app.Start(driver::WinePath(INSTALLER_EXE), 20000, "/D=" + given.substr(0, given.size() - 1)));
    std::vector<std::string> items = app.ListItems();
    ASSERT_EQ(3u, items.size());
    EXPECT_EQ(given, items[1]);
    EXPECT_EQ("******** BROWSE ********", items[2]);
    EXPECT_EQ(1, app.Selection());
    app.Click(375 + 30, 271 + 9);
    EXPECT_TRUE(driver::WaitUntil(10000, [&] { return fixture::NamesIn(given) == kPair; }));
}

}  // namespace
