// End-to-end: folders named in scripts outside the ANSI code page (Greek, Chinese, Russian,
// an emoji outside the Basic Multilingual Plane) go from the registry and the command line
// to the disk, the record, the logs and the target list exactly as they are named.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installer_driver.h"
#include "support/fixtures.h"

namespace {

using driver::Installer;
using driver::SilentRun;

const std::string kRoot = "C:\\E2E-Unicode";
const std::string kLog = kRoot + "-log\\setup.log";
const std::string kRecordFiles = std::string(driver::kRecordKey) + "\\Files";
const std::vector<std::string> kPair = {"Vellucent2(X64).8bf", "Vellucent2.8bf"};

// Εικόνες 画像\Plug-Ins, Пользователи\Фильтры, Ψ 目录\Δ 😀
const std::string kGreek = kRoot + "\\\u0395\u03b9\u03ba\u03cc\u03bd\u03b5\u03c2 \u753b\u50cf\\Plug-Ins";
const std::string kRussian =
    kRoot + "\\\u041f\u043e\u043b\u044c\u0437\u043e\u0432\u0430\u0442\u0435\u043b\u0438\\\u0424\u0438\u043b\u044c\u0442\u0440\u044b";
const std::string kGiven = kRoot + "\\\u03a8 \u76ee\u5f55\\\u0394 \U0001F600";

using driver::RunSetup;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The names of the record's file lines, read as Unicode.
std::vector<std::string> RecordedFiles() {
    std::vector<std::string> names;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, fixture::W(kRecordFiles).c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != 0)
        return names;
    wchar_t name[1024];
    for (DWORD i = 0;; ++i) {
        DWORD size = 1024;
        if (RegEnumValueW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != 0) break;
        names.push_back(fixture::U(name));
    }
    RegCloseKey(key);
    std::sort(names.begin(), names.end());
    return names;
}

class Unicode : public driver::InstallerTest {
  protected:
    void Clean() override {
        driver::CleanMachine(kRoot);
    }
    // Two editors that register plug-in folders named in Greek and Chinese, and in Russian.
    void SeedEditors() {
        ASSERT_TRUE(fixture::MakeDirs(kGreek));
        ASSERT_TRUE(fixture::MakeDirs(kRussian));
        fixture::SetString(HKEY_CURRENT_USER, "Software\\Adobe\\Photoshop\\26.0\\PluginPath", "PluginPath", kGreek);
        fixture::SetString(HKEY_CURRENT_USER, "Software\\Corel\\PaintShop Pro\\Plugins", "Directory1", kRussian);
    }
    std::string Log() { return fixture::ReadFileText(kLog); }
};

TEST_F(Unicode, SilentInstallsIntoEditorFoldersNamedInAnyScriptRecordsAndRemovesThem) {
    SeedEditors();
    SilentRun run = RunSetup("/S /LOG=" + kLog);
    EXPECT_FALSE(run.sawWindow) << run.windowText;
    ASSERT_EQ(0, run.exitCode) << Log();
    std::string log = Log();
    // UTF-8, marked as such at the start of the new file.
    EXPECT_EQ("\xEF\xBB\xBF", log.substr(0, 3));
    std::vector<std::string> recorded;
    for (const std::string& folder : {kGreek, kRussian}) {
        SCOPED_TRACE(folder);
        std::string target = folder + "\\Quillane\\";
        EXPECT_EQ(kPair, fixture::NamesIn(target));
        EXPECT_TRUE(driver::SameBytes(fixture::ReadFileText(SAMPLE_32), fixture::ReadFileText(target + "Vellucent2.8bf")));
        for (const std::string& name : kPair) {
            EXPECT_TRUE(Contains(log, "Written: " + target + name + "\r\n")) << log;
            recorded.push_back(target + name);
        }
    }
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(recorded, RecordedFiles());

    run = RunSetup("/U /S /LOG=" + kLog);
    EXPECT_FALSE(run.sawWindow) << run.windowText;
    EXPECT_EQ(0, run.exitCode) << Log();
    for (const std::string& folder : {kGreek, kRussian}) EXPECT_TRUE(fixture::NamesIn(folder + "\\Quillane\\").empty()) << folder;
    EXPECT_TRUE(RecordedFiles().empty());
    // Appended to: still one byte-order mark, at the start only.
    log = Log();
    EXPECT_EQ(std::string::npos, log.find("\xEF\xBB\xBF", 3));
}

TEST_F(Unicode, TheGivenFolderMayHoldAnyCharacterAnEmojiIncluded) {
    SilentRun run = RunSetup("/S /LOG=" + kLog + " /D=" + kGiven);
    EXPECT_FALSE(run.sawWindow) << run.windowText;
    ASSERT_EQ(0, run.exitCode) << Log();
    EXPECT_EQ(kPair, fixture::NamesIn(kGiven + "\\"));
    std::string log = Log();
    EXPECT_TRUE(Contains(log, "Command line: /S /LOG=" + kLog + " /D=" + kGiven + "\r\n")) << log;
    for (const std::string& name : kPair) EXPECT_TRUE(Contains(log, "Written: " + kGiven + "\\" + name + "\r\n")) << log;
}

TEST_F(Unicode, TheDialogListsTheFoldersExactlyAndInstallsIntoOne) {
    SeedEditors();
    ASSERT_TRUE(app.Start(INSTALLER_EXE)) << "the dialog did not come up";
    std::vector<std::string> items = app.ListItems();
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(kGreek + "\\Quillane\\", items[0]);
    EXPECT_EQ(kRussian + "\\Quillane\\", items[1]);
    app.Choose(1);
    app.Click(375 + 30, 271 + 9);  // INSTALL
    ASSERT_TRUE(driver::WaitUntil(10000, [&] { return app.ListRect().top >= 1000; })) << "not finished";
    EXPECT_EQ(kPair, fixture::NamesIn(kRussian + "\\Quillane\\"));
    EXPECT_FALSE(fixture::Exists(kGreek + "\\Quillane"));
    app.MovePointer(150, 150);  // off INSTALL's place, where the next test's dialog comes up
}

// Two editors naming the same folders in other letter cases, outside ASCII too (Greek,
// Cyrillic, an accented Latin letter): the list shows each folder once, as the first names it.
TEST_F(Unicode, TheDialogListsAFolderNamedInAnotherLetterCaseOnce) {
    const std::string greek = kRoot + "\\\u0395\u03b9\u03ba\u03cc\u03bd\u03b1\\Plug-Ins";  // Εικόνα
    const std::string filters = kRoot + "\\\u0424\u0438\u043b\u044c\u0442\u0440\u044b";    // Фильтры
    const std::string cafe = kRoot + "\\Caf\u00e9\\Plug-Ins";
    const std::string upper[] = {"C:\\E2E-UNICODE\\\u0395\u0399\u039a\u038c\u039d\u0391\\PLUG-INS",
                                 kRoot + "\\\u0424\u0418\u041b\u042c\u0422\u0420\u042b",
                                 "c:\\e2e-unicode\\CAF\u00c9\\plug-ins"};
    const std::string first[] = {greek, filters, cafe};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(fixture::MakeDirs(first[i]));
        ASSERT_TRUE(fixture::Exists(upper[i] + "\\")) << "the file system takes " << upper[i];
        const std::string name(1, (char)('a' + i));
        fixture::SetString(HKEY_CURRENT_USER, "Software\\Adobe\\Photoshop\\Plugins", name, first[i]);
        fixture::SetString(HKEY_CURRENT_USER, "Software\\Corel\\PaintShop Pro\\Plugins", name, upper[i]);
    }
    ASSERT_TRUE(app.Start(INSTALLER_EXE)) << "the dialog did not come up";
    std::vector<std::string> items = app.ListItems();
    std::vector<std::string> ours;
    for (const std::string& item : items)
        if (item.rfind(kRoot, 0) == 0) ours.push_back(item);
    EXPECT_EQ(
        (std::vector<std::string>{greek + "\\Quillane\\", filters + "\\Quillane\\", cafe + "\\Quillane\\"}),
        ours);
}

}  // namespace
