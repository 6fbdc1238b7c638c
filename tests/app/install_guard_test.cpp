// End-to-end: the install lock in the product's own folder. One copy holds it at a time, and
// it goes with its process however that ends; a product folder that others may change, or
// that is a link, is never used: no lock, no uninstaller, nothing installed, 1603.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>

#include "installer_driver.h"
#include "support/fixtures.h"

namespace {

const std::string kRoot = "C:\\e2e-guard";
const std::string kLog = kRoot + "-log\\setup.log";
const std::string kVendorFolder = "C:\\Program Files\\" VENDOR_COMPANY "\\";
const std::string kProductFolder = kVendorFolder + PRODUCT_NAME "\\";
const std::string kLock = kProductFolder + "install.lock";

class InstallGuard : public driver::InstallerTest {
  protected:
    void Clean() override {
        fixture::RunUnix("[ ! -L '" + fixture::UnixPathOnC(kProductFolder) + "' ] || rm -f '" +
                         fixture::UnixPathOnC(kProductFolder) + "'");
        driver::CleanMachine(kRoot);
        fixture::RemoveTree(kVendorFolder);
    }
    driver::SilentRun Run(const std::string& arguments) { return driver::RunSetup(arguments); }
    std::string Log() { return fixture::ReadFileText(kLog); }
};

// Gives everyone every right on the folder, as another product's installer may have left it.
bool OpenToEveryone(const std::string& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(
            "D:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;WD)", SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    BOOL ok = SetFileSecurityA(folder.c_str(), DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    return ok != FALSE;
}

// Whether the folder's DACL, as the system tells it, lets everyone add a file to it.
bool EveryoneMayWrite(const std::string& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    if (GetNamedSecurityInfoA(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    bool may = false;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (GetAce(dacl, i, (void**)&ace) && ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
            IsWellKnownSid((PSID)&ace->SidStart, WinWorldSid) && (ace->Mask & FILE_ADD_FILE))
            may = true;
    }
    LocalFree(descriptor);
    return may;
}

// A dialog holds the lock: an unattended install and a removal say 1618 and do nothing. The
// dialog's process ended by force lets it go, the next copy takes it and holds it in turn.
TEST_F(InstallGuard, OneCopyHoldsTheLockAndItGoesWithItsProcess) {
    const std::string target = kRoot + "\\Plug-ins\\";
    ASSERT_TRUE(app.Start(driver::WinePath(INSTALLER_EXE)));
    EXPECT_TRUE(fixture::Exists(kLock));
    EXPECT_EQ(1618, Run("/S /D=" + target).exitCode);
    EXPECT_EQ(1618, Run("/U /S").exitCode);
    EXPECT_FALSE(fixture::Exists(target));
    app.Kill();
    ASSERT_TRUE(driver::WaitUntil(10000, [] { return !fixture::Exists(kLock); }))
        << "the lock outlived its process";
    // A third copy takes it and holds it against a fourth.
    ASSERT_TRUE(app.Start(driver::WinePath(INSTALLER_EXE)));
    EXPECT_EQ(1618, Run("/S /D=" + target).exitCode);
    EXPECT_FALSE(fixture::Exists(target));
    app.Kill();
    ASSERT_TRUE(driver::WaitUntil(10000, [] { return !fixture::Exists(kLock); }))
        << "the lock outlived its process";
    driver::SilentRun run = Run("/S /LOG=" + kLog + " /D=" + target);
    EXPECT_EQ(0, run.exitCode) << Log();
    EXPECT_TRUE(fixture::Exists(target + "Vellucent2.8bf"));
    EXPECT_TRUE(fixture::Exists(kProductFolder + "uninstall.exe"));
    EXPECT_FALSE(fixture::Exists(kLock));
}

// A product folder that everyone may change (or its vendor folder), or a link to another
// folder in its place: never used. No lock, no uninstaller there, nothing installed, and the
// log says where and why.
TEST_F(InstallGuard, AProductFolderOthersMayChangeOrALinkIsNeverUsed) {
    const std::string target = kRoot + "\\Plug-ins\\";
    const std::string elsewhere = kRoot + "\\Elsewhere";
    struct {
        const char* label;
        std::function<bool()> plant;
    } cases[] = {
        {"the product folder open to everyone",
         [&] {
             return fixture::MakeDirs(kProductFolder) && OpenToEveryone(kProductFolder) &&
                    EveryoneMayWrite(kProductFolder);
         }},
        {"the vendor folder open to everyone",
         [&] {
             return fixture::MakeDirs(kProductFolder) && OpenToEveryone(kVendorFolder) &&
                    EveryoneMayWrite(kVendorFolder);
         }},
        {"the product folder a link",
         [&] {
             return fixture::MakeDirs(elsewhere) && fixture::MakeDirs(kVendorFolder) &&
                    fixture::MakeFolderLink(fixture::UnixPathOnC(kProductFolder),
                                            fixture::UnixPathOnC(elsewhere));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Clean();
        ASSERT_TRUE(c.plant());
        driver::SilentRun run = Run("/S /LOG=" + kLog + " /D=" + target);
        EXPECT_FALSE(run.sawWindow) << run.windowText;
        EXPECT_EQ(1603, run.exitCode) << Log();
        EXPECT_NE(std::string::npos, Log().find("Setup cannot take its install lock in " + kProductFolder))
            << Log();
        EXPECT_FALSE(fixture::Exists(target));
        EXPECT_FALSE(fixture::Exists(kProductFolder + "uninstall.exe"));
        EXPECT_FALSE(fixture::Exists(elsewhere + "\\uninstall.exe"));
        EXPECT_FALSE(fixture::Exists(elsewhere + "\\install.lock"));
        // Nor does a removal use it.
        EXPECT_EQ(1603, Run("/U /S").exitCode);
    }
}

// Started for the dialog where the lock cannot be taken: a box says where and why instead of
// the dialog, and the run ends with 1603 once it is closed.
TEST_F(InstallGuard, TheDialogSaysWhyItCannotRun) {
    ASSERT_TRUE(fixture::MakeDirs(kRoot + "\\Elsewhere") && fixture::MakeDirs(kVendorFolder));
    ASSERT_TRUE(fixture::MakeFolderLink(fixture::UnixPathOnC(kProductFolder),
                                        fixture::UnixPathOnC(kRoot + "\\Elsewhere")));
    ASSERT_TRUE(app.Start(driver::WinePath(INSTALLER_EXE)));
    std::string message = driver::WindowText(GetDlgItem(app.dialog, 0xFFFF));
    EXPECT_NE(std::string::npos, message.find("Setup cannot run: it could not make its install lock in"))
        << message;
    EXPECT_NE(std::string::npos, message.find(kProductFolder)) << message;
    app.ClickWindow(GetDlgItem(app.dialog, IDOK));
    // The pointer leaves the button's place: the next test's dialog comes up under it.
    SetCursorPos(0, 0);
    EXPECT_EQ(1603, app.WaitExit(10000));
    EXPECT_FALSE(fixture::Exists(kRoot + "\\Elsewhere\\install.lock"));
}

}  // namespace
