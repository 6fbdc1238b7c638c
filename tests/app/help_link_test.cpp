// End-to-end: the help link of an elevated setup starts the browser through the desktop's
// shell, never as a child of the setup with its administrator rights.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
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

// The browser stand-in's record, once whole: who started it, whether elevated, the address.
bool RecordWritten() {
    std::string record = fixture::ReadFileText(kRecord);
    return std::count(record.begin(), record.end(), '\n') == 3;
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
    ASSERT_TRUE(driver::DesktopShellAnswers(30000))
        << "the session came up without the desktop's shell (tools/run-tests.sh starts such a one again)";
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

    ASSERT_TRUE(driver::RoundTrip(app.dialog));
    app.Click(kLinkAt.x, kLinkAt.y);
    // The browser's record, or the message that says it was not started: whichever comes.
    ASSERT_TRUE(driver::WaitUntil(60000, [&] { return RecordWritten() || !app.OtherDialogs().empty(); }))
        << "neither a browser nor a message";
    ASSERT_TRUE(RecordWritten()) << "no browser was started: " << driver::MessageShown(app);
    std::istringstream record(fixture::ReadFileText(kRecord));
    DWORD parent = 0, browserElevated = 0;
    std::string address;
    record >> parent >> browserElevated >> address;
    EXPECT_EQ(VENDOR_HELP_URL, address);
    EXPECT_NE(app.pid(), parent) << "the browser is a child of the elevated setup";
    EXPECT_EQ(shellProcess, parent) << "the browser was not started by the desktop's shell";
    // The dialog has answered since: a message it was going to show would be up.
    ASSERT_TRUE(driver::RoundTrip(app.dialog));
    EXPECT_TRUE(app.OtherDialogs().empty());
}

}  // namespace
