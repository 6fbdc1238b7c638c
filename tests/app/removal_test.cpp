// End-to-end: what an install records (per file its path, size and SHA-256; the Apps &
// features entry; the uninstaller copy), what /U and /U /S take away (exactly what is still
// as it was written), and a plug-in in use that never blocks an install or a removal.
#include <windows.h>
#include <wincrypt.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "installer_driver.h"
#include "support/fixtures.h"

namespace {

using driver::Installer;
using driver::SameBytes;

const std::string kRoot = "C:\\e2e-removal";
const std::string kLog = kRoot + "-log\\run.log";
using driver::kRecordKey;
using driver::kEntryKey;
const char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";
const std::string kUninstallerFolder = "C:\\Program Files\\" VENDOR_COMPANY "\\" PRODUCT_NAME "\\";
const std::string kUninstaller = kUninstallerFolder + "uninstall.exe";
const POINT kInstallAt = {375, 271};

std::string Sha256(const std::string& bytes) {
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    std::string out;
    if (CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
        CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash) &&
        CryptHashData(hash, (const BYTE*)bytes.data(), (DWORD)bytes.size(), 0)) {
        BYTE digest[32];
        DWORD length = sizeof digest;
        if (CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0))
            for (BYTE b : digest) {
                out += "0123456789ABCDEF"[b >> 4];
                out += "0123456789ABCDEF"[b & 15];
            }
    }
    if (hash) CryptDestroyHash(hash);
    if (provider) CryptReleaseContext(provider, 0);
    return out;
}

// The values of a key of the 32-bit view (where the 32-bit release writes): name -> text
// (numbers as decimal text).
std::map<std::string, std::string> Values(const char* key) {
    std::map<std::string, std::string> values;
    HKEY h;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | KEY_WOW64_32KEY, &h)) return values;
    for (DWORD i = 0;; ++i) {
        char name[1024], data[2048];
        DWORD nameSize = sizeof name, size = sizeof data - 1, type = 0;
        if (RegEnumValueA(h, i, name, &nameSize, nullptr, &type, (BYTE*)data, &size)) break;
        data[size] = 0;
        values[name] = type == REG_DWORD ? std::to_string(*(DWORD*)data) : std::string(data);
    }
    RegCloseKey(h);
    return values;
}

bool KeyExists(const char* key) {
    HKEY h;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | KEY_WOW64_32KEY, &h)) return false;
    RegCloseKey(h);
    return true;
}

// The paths the next restart deletes (the pending renames without a new name).
std::vector<std::string> PendingDeletions() {
    std::vector<std::string> paths;
    HKEY h;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &h)) return paths;
    std::vector<char> data(65536);
    DWORD size = (DWORD)data.size() - 2, type = 0;
    if (RegQueryValueExA(h, "PendingFileRenameOperations", nullptr, &type, (BYTE*)data.data(), &size) == 0) {
        data[size] = data[size + 1] = 0;
        std::vector<std::string> parts;
        for (const char* p = data.data(); p < data.data() + size;) {
            parts.push_back(p);
            p += parts.back().size() + 1;
        }
        for (size_t i = 0; i + 1 < parts.size(); i += 2)
            if (parts[i + 1].empty()) paths.push_back(parts[i]);
    }
    RegCloseKey(h);
    return paths;
}

void ClearPendingDeletions() {
    HKEY h;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &h)) return;
    RegDeleteValueA(h, "PendingFileRenameOperations");
    RegCloseKey(h);
}

std::string Upper(std::string text) {
    CharUpperBuffA(&text[0], (DWORD)text.size());
    return text;
}

class Removal : public driver::InstallerTest {
  protected:
    void Clean() override {
        driver::CleanMachine(kRoot);
        fixture::RemoveTree(kUninstallerFolder);
        ClearPendingDeletions();
    }
    // Runs the setup (or another program) with the arguments, watched for windows.
    driver::SilentRun Run(const std::string& arguments,
                          const std::string& exe = driver::WinePath(INSTALLER_EXE)) {
        return driver::RunWatched("\"" + exe + "\" " + arguments, 60000);
    }
    std::string Log() { return fixture::ReadFileText(kLog); }
};

// A dialog install and an unattended one: one line per file with its size and SHA-256, one
// entry with every value, the uninstaller a byte-equal copy of the setup; installing into a
// folder again replaces that folder's lines only.
TEST_F(Removal, AnInstallRecordsEveryFileTheEntryAndTheUninstaller) {
    const std::string dialogFolder = kRoot + "\\Editor\\Plug-ins";
    ASSERT_TRUE(fixture::MakeDirs(dialogFolder));
    fixture::SetString(HKEY_CURRENT_USER, "Software\\Quillane\\Removal", "PluginPath", dialogFolder);
    ASSERT_TRUE(app.Start(driver::WinePath(INSTALLER_EXE)));
    app.Click(kInstallAt.x + 30, kInstallAt.y + 9);
    ASSERT_TRUE(driver::WaitUntil(10000, [&] { return app.ListRect().top >= 1000; })) << "not finished";
    app.Kill();
    const std::string given = kRoot + "\\Given\\";
    EXPECT_EQ(0, Run("/S /D=" + given).exitCode);

    std::string sample32 = fixture::ReadFileText(SAMPLE_32), sample64 = fixture::ReadFileText(SAMPLE_64);
    std::string line32 = std::to_string(sample32.size()) + " " + Sha256(sample32);
    std::string line64 = std::to_string(sample64.size()) + " " + Sha256(sample64);
    std::string dialogTarget = Upper(dialogFolder + "\\Quillane\\");
    std::map<std::string, std::string> expected = {{dialogTarget + "VELLUCENT2.8BF", line32},
                                                   {dialogTarget + "VELLUCENT2(X64).8BF", line64},
                                                   {Upper(given) + "VELLUCENT2.8BF", line32},
                                                   {Upper(given) + "VELLUCENT2(X64).8BF", line64}};
    auto recorded = [&] {
        std::map<std::string, std::string> upper;
        for (const auto& v : Values((std::string(kRecordKey) + "\\Files").c_str()))
            upper[Upper(v.first)] = v.second;
        return upper;
    };
    EXPECT_EQ(expected, recorded());

    std::map<std::string, std::string> entry = Values(kEntryKey);
    std::map<std::string, std::string> wanted = {
        {"DisplayName", PRODUCT_NAME},
        {"DisplayVersion", PRODUCT_VERSION},
        {"Publisher", VENDOR_COMPANY},
        {"DisplayIcon", kUninstaller + ",0"},
        {"UninstallString", "\"" + kUninstaller + "\" /U"},
        {"QuietUninstallString", "\"" + kUninstaller + "\" /U /S"},
        {"InstallLocation", kUninstallerFolder},
        {"URLInfoAbout", VENDOR_SITE_URL},
        {"HelpLink", VENDOR_HELP_URL},
        {"URLUpdateInfo", VENDOR_UPDATE_URL},
        {"VersionMajor", std::to_string(PRODUCT_VERSION_MAJOR)},
        {"VersionMinor", std::to_string(PRODUCT_VERSION_MINOR)},
        {"NoModify", "1"},
        {"NoRepair", "1"},
        {"EstimatedSize", std::to_string((2 * (sample32.size() + sample64.size()) + 1023) / 1024)},
    };
    for (const auto& w : wanted)
        EXPECT_EQ(w.second, entry[w.first]) << w.first;
    SYSTEMTIME today;
    GetLocalTime(&today);
    char date[16];
    wsprintfA(date, "%04u%02u%02u", today.wYear, today.wMonth, today.wDay);
    EXPECT_EQ(date, entry["InstallDate"]);
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(driver::WinePath(INSTALLER_EXE)),
                          fixture::ReadFileText(kUninstaller)));

    EXPECT_EQ(wanted.size() + 1, entry.size());  // and InstallDate: nothing else

    // Again into the given folder: its lines are replaced, the other folder's stay; the
    // entry is written whole, so a value an earlier version wrote is gone.
    fixture::SetString(HKEY_LOCAL_MACHINE, kEntryKey, "Comments", "an earlier version's", KEY_WOW64_32KEY);
    EXPECT_EQ(0, Run("/S /D=" + given).exitCode);
    EXPECT_EQ(expected, recorded());
    EXPECT_EQ(0u, Values(kEntryKey).count("Comments"));
    EXPECT_EQ(wanted.size() + 1, Values(kEntryKey).size());
}

// A file changed since it was written is kept and named; the entry stays while something is
// recorded. Once that file is gone, the next removal takes the record, the entry, the
// uninstaller and the folder the install made.
TEST_F(Removal, AChangedFileIsKeptAndTheRestGoesWithTheEntryLast) {
    const std::string target = kRoot + "\\Made\\";
    ASSERT_TRUE(fixture::MakeDirs(kRoot));
    ASSERT_EQ(0, Run("/S /D=" + target).exitCode);
    ASSERT_TRUE(fixture::Exists(kUninstaller));
    fixture::WriteFileText(target + "Vellucent2.8bf", "the user's own build");

    driver::SilentRun first = Run("/U /S /LOG=" + kLog);
    EXPECT_FALSE(first.sawWindow) << first.windowText;
    EXPECT_EQ(1603, first.exitCode) << Log();
    EXPECT_EQ(std::vector<std::string>{"Vellucent2.8bf"}, fixture::NamesIn(target));
    EXPECT_EQ("the user's own build", fixture::ReadFileText(target + "Vellucent2.8bf"));
    EXPECT_NE(std::string::npos,
              Log().find("Kept, changed since it was installed: " + target + "Vellucent2.8bf"))
        << Log();
    EXPECT_TRUE(KeyExists(kEntryKey));
    EXPECT_TRUE(fixture::Exists(kUninstaller));

    DeleteFileA((target + "Vellucent2.8bf").c_str());
    driver::SilentRun second = Run("/U /S /LOG=" + kLog, kUninstaller);
    EXPECT_FALSE(second.sawWindow) << second.windowText;
    EXPECT_EQ(0, second.exitCode) << Log();
    EXPECT_FALSE(fixture::Exists(target));
    EXPECT_TRUE(fixture::Exists(kRoot + "\\"));  // not made by the install
    EXPECT_FALSE(KeyExists(kEntryKey));
    EXPECT_FALSE(KeyExists(kRecordKey));
    // The uninstaller that ran cannot delete itself: it goes aside under a fresh name, and
    // only that name goes at the restart (an install before then keeps its uninstaller).
    EXPECT_FALSE(fixture::Exists(kUninstaller));
    std::vector<std::string> pending = PendingDeletions();
    EXPECT_EQ(pending.end(), std::find(pending.begin(), pending.end(), "\\??\\" + kUninstaller));
    EXPECT_EQ(pending.end(),
              std::find(pending.begin(), pending.end(),
                        "\\??\\" + kUninstallerFolder.substr(0, kUninstallerFolder.size() - 1)));
    std::vector<std::string> asides = fixture::NamesIn(kUninstallerFolder);
    ASSERT_EQ(1u, asides.size());
    EXPECT_EQ('~', asides[0][0]);
    EXPECT_NE(pending.end(), std::find(pending.begin(), pending.end(), "\\??\\" + kUninstallerFolder + asides[0]));
}

// /U asks first, listing the folders; No removes nothing; Yes removes and says what.
TEST_F(Removal, TheRemovalDialogAsksAndThenSaysWhatWasRemoved) {
    const std::string target = kRoot + "\\Asked\\";
    ASSERT_TRUE(fixture::MakeDirs(kRoot));
    ASSERT_EQ(0, Run("/S /D=" + target).exitCode);
    struct {
        int button;
        long code;
    } answers[] = {{IDNO, 1602}, {IDYES, 0}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.button);
        Installer removal;
        ASSERT_TRUE(removal.Start(driver::WinePath(INSTALLER_EXE), 20000, "/U")) << "no question";
        std::string question = driver::WindowText(GetDlgItem(removal.dialog, 0xFFFF));
        EXPECT_NE(std::string::npos, Upper(question).find(Upper(target))) << question;
        removal.ClickWindow(GetDlgItem(removal.dialog, a.button));
        if (a.button == IDYES) {
            HWND result = nullptr;
            ASSERT_TRUE(driver::WaitUntil(10000, [&] {
                auto dialogs = driver::DialogsOf(removal.pid());
                result = dialogs.empty() ? nullptr : dialogs[0];
                return result && result != removal.dialog && IsWindow(result);
            }));
            std::string said = driver::WindowText(GetDlgItem(result, 0xFFFF));
            EXPECT_NE(std::string::npos, said.find("Removed:")) << said;
            EXPECT_NE(std::string::npos, Upper(said).find(Upper(target + "Vellucent2.8bf"))) << said;
            removal.ClickWindow(GetDlgItem(result, IDOK));
        }
        EXPECT_EQ(a.code, removal.WaitExit(10000));
        EXPECT_EQ(a.button == IDNO, fixture::Exists(target + "Vellucent2.8bf"));
    }
}

// A plug-in loaded by an editor (open for reading, sharing its deletion) never blocks: the
// install puts the new one in place and the old one aside for the restart; the removal puts
// it aside for the restart and says 0: no editor loads it under its new name.
TEST_F(Removal, APlugInInUseGoesAsideForTheRestart) {
    const std::string target = kRoot + "\\InUse\\";
    ASSERT_TRUE(fixture::MakeDirs(target));
    fixture::WriteFileText(target + "Vellucent2.8bf", "older build");
    HANDLE held = CreateFileA((target + "Vellucent2.8bf").c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_EQ(0, Run("/S /LOG=" + kLog + " /D=" + target).exitCode) << Log();
    std::vector<std::string> names = fixture::NamesIn(target);
    ASSERT_EQ(3u, names.size());
    EXPECT_EQ("Vellucent2(X64).8bf", names[0]);
    EXPECT_EQ("Vellucent2.8bf", names[1]);
    const std::string aside = names[2];
    EXPECT_EQ('~', aside[0]);
    EXPECT_EQ(std::string::npos, Upper(aside).find(".8BF"));
    EXPECT_TRUE(
        SameBytes(fixture::ReadFileText(SAMPLE_32), fixture::ReadFileText(target + "Vellucent2.8bf")));
    std::vector<std::string> pending = PendingDeletions();
    EXPECT_NE(pending.end(), std::find(pending.begin(), pending.end(), "\\??\\" + target + aside));
    CloseHandle(held);

    // The removal, with the new one loaded now.
    held = CreateFileA((target + "Vellucent2.8bf").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    driver::SilentRun removal = Run("/U /S /LOG=" + kLog);
    CloseHandle(held);
    EXPECT_FALSE(removal.sawWindow) << removal.windowText;
    EXPECT_EQ(0, removal.exitCode) << Log();
    // The first aside was free by then and went at once; the plug-in in use went aside.
    names = fixture::NamesIn(target);
    ASSERT_EQ(1u, names.size());
    EXPECT_EQ('~', names[0][0]);
    EXPECT_NE(aside, names[0]);
    pending = PendingDeletions();
    EXPECT_NE(pending.end(), std::find(pending.begin(), pending.end(), "\\??\\" + target + names[0]));
    EXPECT_FALSE(KeyExists(kEntryKey));
    // A later run removes the asides that are free by then.
    EXPECT_EQ(0, Run("/S /D=" + target).exitCode);
    EXPECT_EQ((std::vector<std::string>{"Vellucent2(X64).8bf", "Vellucent2.8bf"}), fixture::NamesIn(target));
}

// Held without delete sharing, an old plug-in can be neither replaced nor renamed: the
// message says so and names it. A read-only one is reported as read-only.
TEST_F(Removal, APlugInThatCannotGoAsideOrIsReadOnlyIsReportedAsSuch) {
    const std::string folder = kRoot + "\\Blocked";
    const std::string target = folder + "\\Quillane\\";
    ASSERT_TRUE(fixture::MakeDirs(target));
    fixture::SetString(HKEY_CURRENT_USER, "Software\\Quillane\\Removal", "PluginPath", folder);
    struct {
        const char* label;
        bool readOnly;
        const char* says;
    } cases[] = {{"held", false, "neither replaced nor renamed"}, {"read-only", true, "read-only"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fixture::WriteFileText(target + "Vellucent2.8bf", "older build");
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.readOnly)
            SetFileAttributesA((target + "Vellucent2.8bf").c_str(), FILE_ATTRIBUTE_READONLY);
        else
            held = CreateFileA((target + "Vellucent2.8bf").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        Installer dialog;
        ASSERT_TRUE(dialog.Start(driver::WinePath(INSTALLER_EXE)));
        dialog.Click(kInstallAt.x + 30, kInstallAt.y + 9);
        HWND box = dialog.WaitForOtherDialog(10000);
        ASSERT_NE(nullptr, box);
        std::string message = driver::WindowText(GetDlgItem(box, 0xFFFF));
        EXPECT_NE(std::string::npos, message.find(c.says)) << message;
        EXPECT_NE(std::string::npos, Upper(message).find(Upper(target + "Vellucent2.8bf"))) << message;
        dialog.Kill();
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        SetFileAttributesA((target + "Vellucent2.8bf").c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ("older build", fixture::ReadFileText(target + "Vellucent2.8bf"));
    }
}

}  // namespace

namespace {

// Whether anyone but SYSTEM and administrators may change the key (or who may).
bool OthersMayChange(const char* key) {
    HKEY h;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, READ_CONTROL | KEY_WOW64_32KEY, &h)) return true;
    std::vector<BYTE> descriptor(4096);
    DWORD size = (DWORD)descriptor.size();
    LONG status = RegGetKeySecurity(h, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, descriptor.data(), &size);
    RegCloseKey(h);
    if (status) return true;
    PSID owner = nullptr;
    BOOL defaulted, present = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted) ||
        !(IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || IsWellKnownSid(owner, WinLocalSystemSid)) ||
        !GetSecurityDescriptorDacl(descriptor.data(), &present, &dacl, &defaulted) || !present || !dacl)
        return true;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        GetAce(dacl, i, (void**)&ace);
        if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        PSID sid = (PSID)&ace->SidStart;
        bool admin = IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid);
        if (!admin && (ace->Mask & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | WRITE_DAC | WRITE_OWNER | DELETE |
                                    GENERIC_WRITE | GENERIC_ALL)))
            return true;
    }
    return false;
}

}  // namespace

// The download renamed and another program put at its path while the dialog shows: the
// uninstaller is still the setup that runs, byte for byte.
TEST_F(Removal, TheUninstallerIsTheSetupThatRunsNotTheFileNowAtItsPath) {
    const std::string download = kRoot + "\\Downloads\\";
    const std::string folder = kRoot + "\\Swapped";
    ASSERT_TRUE(fixture::MakeDirs(download));
    ASSERT_TRUE(fixture::MakeDirs(folder));
    ASSERT_TRUE(CopyFileA(driver::WinePath(INSTALLER_EXE).c_str(), (download + "VellucentSetup.exe").c_str(), FALSE));
    fixture::SetString(HKEY_CURRENT_USER, "Software\\Quillane\\Removal", "PluginPath", folder);
    ASSERT_TRUE(app.Start(download + "VellucentSetup.exe"));
    ASSERT_TRUE(fixture::RunUnix("mv '" + fixture::UnixPathOnC(download + "VellucentSetup.exe") + "' '" +
                                 fixture::UnixPathOnC(download + "renamed.exe") + "' && cp '" + std::string(URL_RECORDER) +
                                 "' '" + fixture::UnixPathOnC(download + "VellucentSetup.exe") + "'"));
    ASSERT_TRUE(SameBytes(fixture::ReadFileText(driver::WinePath(URL_RECORDER)),
                          fixture::ReadFileText(download + "VellucentSetup.exe")));
    app.Click(kInstallAt.x + 30, kInstallAt.y + 9);
    ASSERT_TRUE(driver::WaitUntil(10000, [&] { return app.ListRect().top >= 1000; })) << "not finished";
    app.Kill();
    EXPECT_TRUE(SameBytes(fixture::ReadFileText(driver::WinePath(INSTALLER_EXE)),
                          fixture::ReadFileText(kUninstaller)));
}

// /LOG= at a hard link or a symbolic link to someone else's file: the file stays as it
// was, the run ends with 1639 and installs nothing; a new plain log is written.
TEST_F(Removal, ALogAtALinkIsRefusedAndItsTargetStays) {
    const std::string logs = kRoot + "-log\\";
    const std::string victim = logs + "victim.txt";
    const std::string target = kRoot + "\\Logged\\";
    ASSERT_TRUE(fixture::MakeDirs(kRoot));
    fixture::WriteFileText(victim, "someone else's file");
    struct {
        const char* label;
        const char* link;
    } cases[] = {{"hard link", "ln"}, {"symbolic link", "ln -s"}, {"symbolic link to nothing", "ln -s"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string to = std::string(c.label) == "symbolic link to nothing" ? logs + "none.txt" : victim;
        std::string log = logs + "linked.log";
        ASSERT_TRUE(fixture::RunUnix("rm -f '" + fixture::UnixPathOnC(log) + "' && " + c.link + " '" +
                                     fixture::UnixPathOnC(to) + "' '" + fixture::UnixPathOnC(log) + "'"));
        driver::SilentRun run = Run("/S /LOG=" + log + " /D=" + target);
        EXPECT_FALSE(run.sawWindow) << run.windowText;
        EXPECT_EQ(1639, run.exitCode);
        EXPECT_EQ("someone else's file", fixture::ReadFileText(victim));
        EXPECT_FALSE(fixture::Exists(logs + "none.txt"));
        EXPECT_FALSE(fixture::Exists(target));
        // Wine's DeleteFile on a Unix symbolic link deletes what it points to: the host's rm.
        ASSERT_TRUE(fixture::RunUnix("rm -f '" + fixture::UnixPathOnC(log) + "'"));
    }
    driver::SilentRun plain = Run("/S /LOG=" + logs + "plain.log /D=" + target);
    EXPECT_EQ(0, plain.exitCode);
    EXPECT_NE(std::string::npos, fixture::ReadFileText(logs + "plain.log").find("Exit code: 0"));
}

// Lines planted in the record's list of old plug-ins aside (in the form of earlier setups,
// or with bytes that are not the file's) name files that no install or removal deletes.
TEST_F(Removal, PlantedAsidesDeleteNothing) {
    const std::string victims = kRoot + "\\Victims\\";
    const std::string target = kRoot + "\\Planted\\";
    ASSERT_TRUE(fixture::MakeDirs(victims));
    fixture::WriteFileText(victims + "a.txt", "first victim");
    fixture::WriteFileText(victims + "b.txt", "second victim");
    ASSERT_EQ(0, Run("/S /D=" + target).exitCode);
    const std::string asides = std::string(kRecordKey) + "\\Aside";
    DWORD one = 1;
    fixture::SetValue(HKEY_LOCAL_MACHINE, asides, victims + "a.txt", REG_DWORD, &one, sizeof one, KEY_WOW64_32KEY);
    fixture::SetString(HKEY_LOCAL_MACHINE, asides, victims + "b.txt", "13 " + std::string(64, '0'), KEY_WOW64_32KEY);
    EXPECT_EQ(0, Run("/S /D=" + target).exitCode);
    EXPECT_EQ(0, Run("/U /S").exitCode);
    EXPECT_EQ("first victim", fixture::ReadFileText(victims + "a.txt"));
    EXPECT_EQ("second victim", fixture::ReadFileText(victims + "b.txt"));
    EXPECT_FALSE(fixture::Exists(target + "Vellucent2.8bf"));
}

// The record's key is for SYSTEM and administrators; one that others may change (made
// before the setup, with looser rights) is not trusted: the install says so with 1603 and
// the removal removes nothing, not even a file its line names exactly.
TEST_F(Removal, TheRecordIsTrustedOnlyWhenOnlyAdministratorsMayChangeIt) {
    const std::string target = kRoot + "\\Trusted\\";
    ASSERT_TRUE(fixture::MakeDirs(kRoot));
    ASSERT_EQ(0, Run("/S /D=" + target).exitCode);
    EXPECT_FALSE(OthersMayChange(kRecordKey));
    EXPECT_FALSE(OthersMayChange((std::string(kRecordKey) + "\\Files").c_str()));
    ASSERT_EQ(0, Run("/U /S").exitCode);

    const std::string victim = kRoot + "\\Victims\\victim.txt";
    ASSERT_TRUE(fixture::MakeDirs(kRoot + "\\Victims"));
    fixture::WriteFileText(victim, "victim");
    SECURITY_ATTRIBUTES open = {sizeof open, nullptr, FALSE};
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(A;OICI;KA;;;WD)", SDDL_REVISION_1,
                                                                     &open.lpSecurityDescriptor, nullptr));
    HKEY loose;
    ASSERT_EQ(0, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &open,
                                 &loose, nullptr));
    EXPECT_EQ(0, RegSetKeySecurity(loose, DACL_SECURITY_INFORMATION, open.lpSecurityDescriptor));
    RegCloseKey(loose);
    LocalFree(open.lpSecurityDescriptor);
    ASSERT_TRUE(OthersMayChange(kRecordKey));
    fixture::SetString(HKEY_LOCAL_MACHINE, std::string(kRecordKey) + "\\Aside", victim,
                       "6 " + Sha256("victim"), KEY_WOW64_32KEY);
    driver::SilentRun install = Run("/S /LOG=" + kLog + " /D=" + target);
    EXPECT_EQ(1603, install.exitCode) << Log();
    EXPECT_TRUE(fixture::Exists(target + "Vellucent2.8bf"));
    EXPECT_NE(std::string::npos, Log().find("Could not record the files written in " + target)) << Log();
    EXPECT_EQ(1603, Run("/U /S").exitCode);
    EXPECT_EQ("victim", fixture::ReadFileText(victim));
    EXPECT_TRUE(fixture::Exists(target + "Vellucent2.8bf"));
}

namespace {

// The record key's access list as a text (SDDL), or empty when it cannot be read.
std::string AccessListOf(const char* key) {
    HKEY h;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, READ_CONTROL | KEY_WOW64_32KEY, &h)) return "";
    std::vector<BYTE> descriptor(4096);
    DWORD size = (DWORD)descriptor.size();
    LONG status = RegGetKeySecurity(h, DACL_SECURITY_INFORMATION, descriptor.data(), &size);
    RegCloseKey(h);
    char* text = nullptr;
    if (status || !ConvertSecurityDescriptorToStringSecurityDescriptorA(
                      descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr))
        return "";
    std::string out = text;
    LocalFree(text);
    return out;
}

// Gives the key the access list (SDDL). Returns whether it took.
bool SetAccessList(const char* key, const std::string& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return false;
    HKEY h;
    LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, WRITE_DAC | KEY_WOW64_32KEY, &h);
    if (!status) {
        status = RegSetKeySecurity(h, DACL_SECURITY_INFORMATION, descriptor);
        RegCloseKey(h);
    }
    LocalFree(descriptor);
    return status == 0;
}

// The rights the key's access list allows the well-known group itself (not through
// inheritance only).
ACCESS_MASK AllowedTo(const char* key, WELL_KNOWN_SID_TYPE group) {
    HKEY h;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, READ_CONTROL | KEY_WOW64_32KEY, &h)) return 0;
    std::vector<BYTE> descriptor(4096);
    DWORD size = (DWORD)descriptor.size();
    LONG status = RegGetKeySecurity(h, DACL_SECURITY_INFORMATION, descriptor.data(), &size);
    RegCloseKey(h);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (status || !GetSecurityDescriptorDacl(descriptor.data(), &present, &dacl, &defaulted) || !dacl)
        return 0;
    ACCESS_MASK allowed = 0;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!GetAce(dacl, i, (void**)&ace) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE ||
            (ace->Header.AceFlags & INHERIT_ONLY_ACE))
            continue;
        if (IsWellKnownSid((PSID)&ace->SidStart, group)) allowed |= ace->Mask;
    }
    return allowed;
}

}  // namespace

// Any one right that changes the record key, held by Users or by Everyone, makes it as
// untrusted as full control does: /U removes nothing and /S records nothing into it, both
// with 1603. With the setup's own access list back, the same removal takes the install.
TEST_F(Removal, EachRightThatChangesTheRecordKeyHeldByOthersIsRefused) {
    const std::string target = kRoot + "\\Rights\\";
    const std::string other = kRoot + "\\Unrecorded\\";
    ASSERT_TRUE(fixture::MakeDirs(kRoot));
    ASSERT_EQ(0, Run("/S /D=" + target).exitCode);
    const std::string files = std::string(kRecordKey) + "\\Files";
    const std::map<std::string, std::string> recorded = Values(files.c_str());
    ASSERT_EQ(2u, recorded.size());
    const std::string own = AccessListOf(kRecordKey);
    ASSERT_FALSE(own.empty());
    ASSERT_FALSE(OthersMayChange(kRecordKey)) << own;

    const struct {
        const char* right;
        const char* sddl;  // the right in an access list's terms
        ACCESS_MASK mask;
    } rights[] = {
        {"set value", "0x2", KEY_SET_VALUE},
        {"create subkey", "0x4", KEY_CREATE_SUB_KEY},
        {"create link", "0x20", KEY_CREATE_LINK},
        {"write DAC", "WD", WRITE_DAC},
        {"write owner", "WO", WRITE_OWNER},
        {"delete", "SD", DELETE},
        {"generic write", "GW", GENERIC_WRITE},
        {"generic all", "GA", GENERIC_ALL},
        {"maximum allowed", "0x2000000", MAXIMUM_ALLOWED},
    };
    const struct {
        const char* name;
        const char* sddl;
        WELL_KNOWN_SID_TYPE sid;
    } groups[] = {{"Users", "BU", WinBuiltinUsersSid}, {"Everyone", "WD", WinWorldSid}};
    for (const auto& right : rights) {
        for (const auto& group : groups) {
            SCOPED_TRACE(std::string(right.right) + " for " + group.name);
            ASSERT_TRUE(SetAccessList(kRecordKey, own + "(A;;" + right.sddl + ";;;" + group.sddl + ")"));
            ASSERT_EQ(right.mask, AllowedTo(kRecordKey, group.sid) & right.mask) << AccessListOf(kRecordKey);

            // A row that fails leaves the machine unlike the next row expects: it ends the test.
            driver::SilentRun removal = Run("/U /S");
            EXPECT_FALSE(removal.sawWindow) << removal.windowText;
            ASSERT_EQ(1603, removal.exitCode);
            EXPECT_EQ((std::vector<std::string>{"Vellucent2(X64).8bf", "Vellucent2.8bf"}),
                      fixture::NamesIn(target));
            EXPECT_TRUE(KeyExists(kEntryKey));
            EXPECT_TRUE(fixture::Exists(kUninstaller));

            DeleteFileA(kLog.c_str());
            driver::SilentRun install = Run("/S /LOG=" + kLog + " /D=" + other);
            EXPECT_FALSE(install.sawWindow) << install.windowText;
            EXPECT_NE(std::string::npos, Log().find("Could not record the files written in " + other))
                << Log();
            ASSERT_EQ(1603, install.exitCode) << Log();
            ASSERT_EQ(recorded, Values(files.c_str()));
        }
    }
    ASSERT_TRUE(SetAccessList(kRecordKey, own));
    EXPECT_EQ(0, Run("/U /S").exitCode);
    EXPECT_FALSE(fixture::Exists(target + "Vellucent2.8bf"));
    EXPECT_FALSE(KeyExists(kEntryKey));
}

// One build failing in a folder (a folder where its file goes): the build that was written
// is recorded all the same, and the removal takes it.
TEST_F(Removal, WhatAFailedInstallWroteIsRemoved) {
    const std::string target = kRoot + "\\Half\\";
    ASSERT_TRUE(fixture::MakeDirs(target + "Vellucent2(X64).8bf"));
    EXPECT_EQ(1603, Run("/S /LOG=" + kLog + " /D=" + target).exitCode);
    // The log names the file that is not in place, as for a discovered folder.
    EXPECT_NE(std::string::npos, Upper(Log()).find(Upper("Not written: " + target + "Vellucent2(X64).8bf")))
        << Log();
    ASSERT_TRUE(fixture::Exists(target + "Vellucent2.8bf"));
    EXPECT_EQ(0, Run("/U /S").exitCode);
    EXPECT_FALSE(fixture::Exists(target + "Vellucent2.8bf"));
    EXPECT_TRUE(fixture::Exists(target + "Vellucent2(X64).8bf\\"));
    EXPECT_FALSE(KeyExists(kEntryKey));

    // A read-only old plug-in in the given folder: 1603, named, kept as it was.
    const std::string readOnly = kRoot + "\\ReadOnly\\";
    ASSERT_TRUE(fixture::MakeDirs(readOnly));
    fixture::WriteFileText(readOnly + "Vellucent2.8bf", "older build");
    SetFileAttributesA((readOnly + "Vellucent2.8bf").c_str(), FILE_ATTRIBUTE_READONLY);
    DeleteFileA(kLog.c_str());
    EXPECT_EQ(1603, Run("/S /LOG=" + kLog + " /D=" + readOnly).exitCode);
    EXPECT_NE(std::string::npos, Upper(Log()).find(Upper("Not written: " + readOnly + "Vellucent2.8bf"))) << Log();
    SetFileAttributesA((readOnly + "Vellucent2.8bf").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ("older build", fixture::ReadFileText(readOnly + "Vellucent2.8bf"));
}

// Only size and hash together let a file go: other bytes of the same length stay.
TEST_F(Removal, AFileChangedToOtherBytesOfTheSameLengthIsKept) {
    const std::string target = kRoot + "\\SameSize\\";
    ASSERT_TRUE(fixture::MakeDirs(kRoot));
    ASSERT_EQ(0, Run("/S /D=" + target).exitCode);
    std::string changed = fixture::ReadFileText(target + "Vellucent2.8bf");
    ASSERT_FALSE(changed.empty());
    changed[changed.size() / 2] ^= 0x5A;
    fixture::WriteFileText(target + "Vellucent2.8bf", changed);
    driver::SilentRun removal = Run("/U /S /LOG=" + kLog);
    EXPECT_EQ(1603, removal.exitCode);
    EXPECT_EQ(changed, fixture::ReadFileText(target + "Vellucent2.8bf"));
    EXPECT_NE(std::string::npos, Log().find("Kept, changed since it was installed: " + target + "Vellucent2.8bf"))
        << Log();
}

namespace {

// Folders made one inside another, the deepest holding a file the removal keeps (changed
// since it was installed): every one of them stays recorded, and all go with the removal
// after that file has gone.
TEST_F(Removal, MadeFoldersAboveAKeptFileGoOnceItHasGone) {
    const std::string outer = kRoot + "\\Made\\Outer\\";
    const std::string inner = outer + "Inner\\";
    ASSERT_EQ(0, Run("/S /D=" + inner).exitCode);
    fixture::WriteFileText(inner + "Vellucent2.8bf", "changed by the user");
    EXPECT_EQ(1603, Run("/U /S /LOG=" + kLog).exitCode) << Log();
    EXPECT_EQ(std::vector<std::string>{"Vellucent2.8bf"}, fixture::NamesIn(inner));
    ASSERT_TRUE(DeleteFileA((inner + "Vellucent2.8bf").c_str()));
    EXPECT_EQ(0, Run("/U /S /LOG=" + kLog).exitCode) << Log();
    EXPECT_FALSE(fixture::Exists(kRoot + "\\Made")) << Log();
}

// An old plug-in aside whose folder cannot be opened when a later run cleans up (held by
// another program, a disk not there) stays recorded; a run once the folder is free deletes it.
TEST_F(Removal, AnAsideWhoseFolderCannotBeOpenedNowIsDeletedLater) {
    const std::string target = kRoot + "\\Held\\";
    const std::string asides = std::string(kRecordKey) + "\\Aside";
    ASSERT_TRUE(fixture::MakeDirs(target));
    fixture::WriteFileText(target + "Vellucent2.8bf", "older build");
    HANDLE loaded = CreateFileA((target + "Vellucent2.8bf").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, loaded);
    ASSERT_EQ(0, Run("/S /D=" + target).exitCode);
    CloseHandle(loaded);
    ASSERT_EQ(1u, Values(asides.c_str()).size());
    // The folder held by a program that shares nothing: the next run's clean-up cannot open it.
    HANDLE folder = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, folder);
    Run("/S /D=" + kRoot + "\\Other\\");
    CloseHandle(folder);
    EXPECT_EQ(1u, Values(asides.c_str()).size());
    EXPECT_EQ(3u, fixture::NamesIn(target).size());
    EXPECT_EQ(0, Run("/S /D=" + kRoot + "\\Other\\").exitCode);
    EXPECT_EQ(0u, Values(asides.c_str()).size());
    EXPECT_EQ((std::vector<std::string>{"Vellucent2(X64).8bf", "Vellucent2.8bf"}), fixture::NamesIn(target));
}

}  // namespace
