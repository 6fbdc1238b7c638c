// End-to-end: the plug-in builds are stored compressed in the setup. Real-size builds expand
// byte for byte; a copy of the setup whose stored builds are damaged (a byte flipped, cut
// short, a wrong expanded size, a well-formed build of other bytes) installs nothing of them,
// says the setup is damaged, and leaves the old plug-ins as they were.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "installer_driver.h"
#include "support/fixtures.h"

namespace {

using driver::SameBytes;

const std::string kRoot = "C:\\e2e-stored";
const std::string kLog = kRoot + "\\setup.log";
const std::vector<std::string> kPair = {"Vellucent2(X64).8bf", "Vellucent2.8bf"};
const std::string kProductFolder = "C:\\Program Files\\" VENDOR_COMPANY "\\" PRODUCT_NAME "\\";

// A resource of a module, as bytes.
std::string ResourceOf(const std::string& exe, const char* name, int type) {
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return "";
    HRSRC info = FindResourceA(module, name, MAKEINTRESOURCEA(type));
    std::string bytes;
    if (info)
        bytes.assign((const char*)LockResource(LoadResource(module, info)), SizeofResource(module, info));
    FreeLibrary(module);
    return bytes;
}

// A copy of the setup whose stored builds are the given bytes.
bool CopyWithBuilds(const std::string& copy, const std::string& stored32, const std::string& stored64) {
    if (!CopyFileA(driver::WinePath(INSTALLER_EXE).c_str(), copy.c_str(), FALSE)) return false;
    HANDLE update = BeginUpdateResourceA(copy.c_str(), FALSE);
    if (!update) return false;
    WORD neutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    bool ok = UpdateResourceA(update, MAKEINTRESOURCEA(3000), "VELLUCENT2.8BF", neutral,
                              (void*)stored32.data(), (DWORD)stored32.size()) &&
              UpdateResourceA(update, MAKEINTRESOURCEA(3001), "VELLUCENT2(X64).8BF", neutral,
                              (void*)stored64.data(), (DWORD)stored64.size());
    return EndUpdateResourceA(update, !ok) && ok;
}

class StoredBuilds : public driver::InstallerTest {
  protected:
    void Clean() override {
        fixture::RemoveTree(kRoot);
        driver::ForgetInstalls();
        fixture::RemoveTree(kProductFolder);
    }
    // The old plug-ins in the folder are as they were.
    void ExpectOlderBuilds(const std::string& target) {
        for (const std::string& name : kPair)
            EXPECT_TRUE(SameBytes("older build", fixture::ReadFileText(target + name))) << name;
    }
    // The damaged copy run with /S into the folder of older plug-ins: 1603, the log's line,
    // nothing written.
    void ExpectDamagedRun(const std::string& copy, const std::string& target) {
        for (const std::string& name : kPair)
            fixture::WriteFileText(target + name, "older build");
        DeleteFileA(kLog.c_str());
        driver::SilentRun run =
            driver::RunWatched("\"" + copy + "\" /S /LOG=" + kLog + " /D=" + target, 60000);
        EXPECT_FALSE(run.sawWindow) << run.windowText;
        EXPECT_EQ(1603, run.exitCode);
        EXPECT_NE(std::string::npos, fixture::ReadFileText(kLog).find("Not written, this setup is damaged"))
            << fixture::ReadFileText(kLog);
        EXPECT_EQ(kPair, fixture::NamesIn(target));
        ExpectOlderBuilds(target);
    }
    // INSTALL in the dialog of the damaged copy says so and leaves the old plug-ins.
    void ExpectDialogSaysDamaged(const std::string& copy, const std::string& target) {
        ASSERT_TRUE(app.Start(copy, 20000, "/D=" + target));
        app.Click(375 + 30, 271 + 9);
        HWND box = app.WaitForOtherDialog(10000);
        ASSERT_NE(nullptr, box);
        std::string message = driver::WindowText(GetDlgItem(box, 0xFFFF));
        EXPECT_NE(std::string::npos, message.find("This setup program is damaged")) << message;
        app.Kill();
        // The pointer leaves INSTALL's place: the next test's dialog comes up under it.
        SetCursorPos(0, 0);
        ExpectOlderBuilds(target);
    }
};

// Builds of about 2 MB each, stored compressed in a test copy of the setup, come out as
// the very files they were made from.
TEST_F(StoredBuilds, RealSizeBuildsExpandByteForByte) {
    const std::string target = kRoot + "\\Real\\";
    ASSERT_TRUE(fixture::MakeDirs(kRoot));
    driver::SilentRun run =
        driver::RunWatched("\"" + driver::WinePath(SETUP_REAL_SIZE) + "\" /S /D=" + target, 120000);
    EXPECT_EQ(0, run.exitCode);
    std::string real32 = fixture::ReadFileText(driver::WinePath(REAL_SIZE_32));
    std::string real64 = fixture::ReadFileText(driver::WinePath(REAL_SIZE_64));
    EXPECT_GT(real32.size(), 1000000u);
    EXPECT_TRUE(SameBytes(real32, fixture::ReadFileText(target + "Vellucent2.8bf")));
    EXPECT_TRUE(SameBytes(real64, fixture::ReadFileText(target + "Vellucent2(X64).8bf")));
}

// Every kind of damage: nothing of the damaged builds is put in place, the old plug-ins
// stay, the run ends with 1603 and its log says the setup is damaged; the dialog says so.
TEST_F(StoredBuilds, ADamagedBuildIsNeverPutInPlace) {
    const std::string stored32 = ResourceOf(driver::WinePath(INSTALLER_EXE), "VELLUCENT2.8BF", 3000);
    const std::string stored64 = ResourceOf(driver::WinePath(INSTALLER_EXE), "VELLUCENT2(X64).8BF", 3001);
    ASSERT_EQ("VCAB", stored32.substr(0, 4));
    ASSERT_EQ("VCAB", stored64.substr(0, 4));
    auto resize = [](std::string bytes, int by) {
        DWORD size;
        memcpy(&size, &bytes[4], 4);
        size += by;
        memcpy(&bytes[4], &size, 4);
        return bytes;
    };
    struct {
        const char* label;
        std::function<std::string(const std::string&)> damage;
    } cases[] = {
        {"a byte flipped",
         [](std::string b) {
             b[72 + (b.size() - 72) / 2] ^= 0x55;
             return b;
         }},
        {"cut short", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
        {"expanded size one larger", [&](const std::string& b) { return resize(b, 1); }},
        {"expanded size one smaller", [&](const std::string& b) { return resize(b, -1); }},
    };
    const std::string target = kRoot + "\\Damaged\\";
    ASSERT_TRUE(fixture::MakeDirs(target));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string copy = kRoot + "\\setup" + std::to_string(++n) + ".exe";
        ASSERT_TRUE(CopyWithBuilds(copy, c.damage(stored32), c.damage(stored64)));
        ExpectDamagedRun(copy, target);
    }
    const std::string copy = kRoot + "\\setup-dialog.exe";
    ASSERT_TRUE(CopyWithBuilds(copy, cases[0].damage(stored32), cases[0].damage(stored64)));
    ExpectDialogSaysDamaged(copy, target);
}

// A packaging mix-up: each stored build well formed, its cabinet passing its own checks and
// expanding to the size its header gives, but to other bytes than the header's SHA-256 (the
// build with one byte changed at its start, middle or end; the other build fitted to the
// size). The setup is damaged all the same: nothing written, the old plug-ins kept, 1603 and
// the log's line; the dialog says so.
TEST_F(StoredBuilds, ABuildOfOtherBytesOfTheRightSizeIsDamaged) {
    const std::string stored32 = ResourceOf(driver::WinePath(INSTALLER_EXE), "VELLUCENT2.8BF", 3000);
    const std::string stored64 = ResourceOf(driver::WinePath(INSTALLER_EXE), "VELLUCENT2(X64).8BF", 3001);
    const std::string mixedUp = driver::WinePath(MIXED_UP_BUILDS) + "\\";
    auto mixed = [&](const char* bits, const char* kind) {
        return fixture::ReadFileText(mixedUp + bits + "\\" + kind + ".vcab");
    };
    const std::string target = kRoot + "\\MixedUp\\";
    ASSERT_TRUE(fixture::MakeDirs(target));
    const char* const kinds[] = {"first", "middle", "last", "other"};
    int n = 0;
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        const std::string mixed32 = mixed("32", kind), mixed64 = mixed("64", kind);
        // The header (mark, size, hash) is the right build's; what follows is not.
        ASSERT_EQ(stored32.substr(0, 72), mixed32.substr(0, 72));
        ASSERT_EQ(stored64.substr(0, 72), mixed64.substr(0, 72));
        ASSERT_NE(stored32, mixed32);
        ASSERT_NE(stored64, mixed64);
        const std::string copy = kRoot + "\\mixed" + std::to_string(++n) + ".exe";
        ASSERT_TRUE(CopyWithBuilds(copy, mixed32, mixed64));
        ExpectDamagedRun(copy, target);
    }
    // The dialog of the last copy.
    ExpectDialogSaysDamaged(kRoot + "\\mixed" + std::to_string(n) + ".exe", target);
}

}  // namespace
