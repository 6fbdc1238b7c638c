// End-to-end: the help link of an elevated setup starts the browser through the desktop's
// shell, never as a child of the setup with its administrator rights.
#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "installer_driver.h"
#include "support/fixtures.h"

namespace {

const std::string kRecord = "C:\\e2e-link\\browser.txt";
const POINT kLinkAt = {380, 26};

bool RunsElevated(HANDLE process) {
    HANDLE token;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
    CloseHandle(token);
    return elevation.TokenIsElevated != 0;
}

class HelpLink : public driver::InstallerTest {
  protected:
    void Clean() override {
        fixture::RemoveTree("C:\\e2e-link");
        fixture::MakeDirs("C:\\e2e-link");
    }
    driver::BrowserStandIn browser{URL_RECORDER, kRecord};
};

TEST_F(HelpLink, AnElevatedSetupHasTheDesktopShellStartTheBrowser) {
    ASSERT_TRUE(app.Start(driver::WinePath(INSTALLER_EXE))) << "the dialog did not come up";
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, app.pid());
    ASSERT_NE(nullptr, process);
    bool elevated = RunsElevated(process);
    CloseHandle(process);
    // Wine gives every process of its user a full administrator token, the desktop's shell
    // included; what it shows is who starts the browser.
    ASSERT_TRUE(elevated) << "the setup is expected to run elevated";
    DWORD shellProcess = 0;
    HWND shellWindow = GetShellWindow() ? GetShellWindow() : GetDesktopWindow();
    GetWindowThreadProcessId(shellWindow, &shellProcess);
    ASSERT_NE(0u, shellProcess);

    app.Click(kLinkAt.x, kLinkAt.y);
    ASSERT_TRUE(driver::WaitUntil(20000, [&] {
        return fixture::ReadFileText(kRecord).find('\n') != std::string::npos &&
               fixture::ReadFileText(kRecord).back() == '\n';
    })) << "no browser was started";
    std::istringstream record(fixture::ReadFileText(kRecord));
    DWORD parent = 0, browserElevated = 0;
    std::string address;
    record >> parent >> browserElevated >> address;
    EXPECT_EQ(VENDOR_HELP_URL, address);
    EXPECT_NE(app.pid(), parent) << "the browser is a child of the elevated setup";
    EXPECT_EQ(shellProcess, parent) << "the browser was not started by the desktop's shell";
    EXPECT_TRUE(app.OtherDialogs().empty());
}

}  // namespace
