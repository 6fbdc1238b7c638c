// End-to-end: the forms in which Windows hands out paths. A short (8.3) part, or another
// drive letter for the same disk, names the same folder and passes every check that the
// folder is where it was asked for; a link on the way never does, and a refused log leaves
// nothing behind. /LOG alone never writes where the user's environment points.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer_driver.h"
#include "support/fixtures.h"

namespace {

const std::string kRoot = "C:\\e2e-forms";
const std::string kLong = kRoot + "\\A long folder name";
const std::string kProductFolder = "C:\\Program Files\\" VENDOR_COMPANY "\\" PRODUCT_NAME "\\";
const std::vector<std::string> kPair = {"Vellucent2(X64).8bf", "Vellucent2.8bf"};

std::string WindowsTempLog() {
    char windows[MAX_PATH];
    GetSystemWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\Temp\\VellucentSetup-x64.log";
}

// The environment variable set for the length of a scope, then as it was.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        char before[32768];
        DWORD length = GetEnvironmentVariableA(name, before, sizeof before);
        had_ = length > 0 && length < sizeof before;
        if (had_) before_ = before;
        SetEnvironmentVariableA(name, value.c_str());
    }
    ~ScopedVariable() { SetEnvironmentVariableA(name_, had_ ? before_.c_str() : nullptr); }

  private:
    const char* name_;
    bool had_ = false;
    std::string before_;
};

class PathForms : public driver::InstallerTest {
  protected:
    void Clean() override {
        fixture::RunUnix("rm -f \"$WINEPREFIX/dosdevices/t:\" '" + fixture::UnixPathOnC(kRoot + "\\Link") +
                         "'");
        driver::CleanMachine(kRoot);
        fixture::RemoveTree(kProductFolder);
        DeleteFileA(WindowsTempLog().c_str());
    }
    std::string ShortForm(const std::string& path) {
        char shortPath[MAX_PATH] = "";
        GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
        return shortPath;
    }
};

// A folder below a part given in its short form (as Windows gives %TEMP% for a long user
// name), and one on a second letter for the same disk (as subst or a mapped drive gives
// one): /D= makes the new folder and installs, /LOG= writes there, exit 0.
TEST_F(PathForms, ShortNamesAndOtherLettersForTheSameDiskPass) {
    ASSERT_TRUE(fixture::MakeDirs(kLong));
    const std::string shortLong = ShortForm(kLong);
    ASSERT_EQ(std::string::npos, shortLong.find("A long folder name")) << shortLong;
    ASSERT_TRUE(
        fixture::RunUnix("ln -sfn '" + fixture::UnixPathOnC(kRoot) + "' \"$WINEPREFIX/dosdevices/t:\""));
    ASSERT_TRUE(fixture::Exists("T:\\A long folder name"));
    struct {
        std::string folder, log, landsIn, logLandsIn;
    } cases[] = {
        {shortLong + "\\New Plug-ins", shortLong + "\\setup.log", kLong + "\\New Plug-ins\\",
         kLong + "\\setup.log"},
        {"T:\\Lettered\\Plug-ins", "T:\\lettered.log", kRoot + "\\Lettered\\Plug-ins\\",
         kRoot + "\\lettered.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        driver::SilentRun run = driver::RunSetup("/S /LOG=" + c.log + " /D=" + c.folder);
        EXPECT_FALSE(run.sawWindow) << run.windowText;
        EXPECT_EQ(0, run.exitCode) << fixture::ReadFileText(c.logLandsIn);
        EXPECT_EQ(kPair, fixture::NamesIn(c.landsIn));
        EXPECT_NE(std::string::npos, fixture::ReadFileText(c.logLandsIn).find("Exit code: 0"));
    }
}

// A folder on the way to the log replaced by a link: the log is refused (1639), nothing is
// installed, and no file is left in the folder the link leads to.
TEST_F(PathForms, ARefusedLogLeavesNothingWhereItPointed) {
    const std::string real = kRoot + "\\Real logs";
    ASSERT_TRUE(fixture::MakeDirs(real));
    ASSERT_TRUE(fixture::MakeFolderLink(fixture::UnixPathOnC(kRoot + "\\Link"), fixture::UnixPathOnC(real)));
    driver::SilentRun run = driver::RunSetup("/S /LOG=" + kRoot + "\\Link\\new.log /D=" + kRoot + "\\Target");
    EXPECT_EQ(1639, run.exitCode);
    EXPECT_EQ(std::vector<std::string>{}, fixture::NamesIn(real + "\\"));
    EXPECT_FALSE(fixture::Exists(kRoot + "\\Target"));
}

// /LOG alone writes into the Windows folder's Temp, whatever TEMP and TMP say: neither a
// short form of them nor a folder they were pointed at (as a program of the user's may
// point them, at a system folder say) changes where.
TEST_F(PathForms, LogAloneIgnoresTheEnvironment) {
    const std::string elsewhere = kRoot + "\\Pointed here";
    ASSERT_TRUE(fixture::MakeDirs(elsewhere));
    const std::string shortElsewhere = ShortForm(elsewhere);
    ASSERT_FALSE(shortElsewhere.empty());
    for (const std::string& temp : {elsewhere, shortElsewhere}) {
        SCOPED_TRACE(temp);
        DeleteFileA(WindowsTempLog().c_str());
        ScopedVariable tempVariable("TEMP", temp), tmpVariable("TMP", temp);
        driver::SilentRun run = driver::RunSetup("/S /LOG /D=" + kRoot + "\\Logged");
        EXPECT_EQ(0, run.exitCode);
        EXPECT_EQ(std::vector<std::string>{}, fixture::NamesIn(elsewhere + "\\"));
        EXPECT_NE(std::string::npos, fixture::ReadFileText(WindowsTempLog()).find("Exit code: 0"));
    }
}

}  // namespace
