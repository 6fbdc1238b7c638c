// The command line as administrators and deployment tools write it: every switch, letter
// case, quotes, /D= as the rest of the line, and what makes a line bad.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/command_line.h"
#include "support/fixtures.h"

namespace {

TEST(CommandLine, SwitchesAsAdministratorsWriteThem) {
    struct Case {
        const char* line;
        int given, silent, help, uninstall, bad;
        const char* folder;
        const char* log;
    } cases[] = {
        {"", 0, 0, 0, 0, 0, "", ""},
        {"   \t ", 0, 0, 0, 0, 0, "", ""},
        {"/S", 1, 1, 0, 0, 0, "", ""},
        {"/s", 1, 1, 0, 0, 0, "", ""},
        {"/S /D=C:\\Program Files\\Editor\\Plug-ins", 1, 1, 0, 0, 0, "C:\\Program Files\\Editor\\Plug-ins\\", ""},
        {"/S /D=\"C:\\Program Files\\Editor\"  ", 1, 1, 0, 0, 0, "C:\\Program Files\\Editor\\", ""},
        {"/D=\\\\server\\share\\plug-ins\\", 1, 0, 0, 0, 0, "\\\\server\\share\\plug-ins\\", ""},
        {"/LOG=\"C:\\My Logs\\setup.log\" /S", 1, 1, 0, 0, 0, "", "C:\\My Logs\\setup.log"},
        {"/log=C:\\setup.log", 1, 0, 0, 0, 0, "", "C:\\setup.log"},
        {"/?", 1, 0, 1, 0, 0, "", ""},
        {"/HELP", 1, 0, 1, 0, 0, "", ""},
        {"/U /S", 1, 1, 0, 1, 0, "", ""},
        {"/u", 1, 0, 0, 1, 0, "", ""},
        // What is not understood installs nothing.
        {"/X", 1, 0, 0, 0, 1, "", ""},
        {"/SILENTLY", 1, 0, 0, 0, 1, "", ""},
        {"/S /VERYSILENT", 1, 1, 0, 0, 0, "", ""},
        {"S", 1, 0, 0, 0, 1, "", ""},
        {"/LOG=", 1, 0, 0, 0, 1, "", ""},
        {"/D=", 1, 0, 0, 0, 1, "", ""},
        {"/D=relative\\folder", 1, 0, 0, 0, 1, "", ""},
        {"/D=C:folder", 1, 0, 0, 0, 1, "", ""},
        {"/D=C:\\a?b", 1, 0, 0, 0, 1, "", ""},
        {"/D=C:\\a\"b", 1, 0, 0, 0, 1, "", ""},
        {"/U /D=C:\\x", 1, 0, 0, 1, 1, "C:\\x\\", ""},
        // /D= is the last switch: what follows is part of the folder, and a slash is no
        // character of a folder name.
        {"/D=C:\\a -S", 1, 0, 0, 0, 0, "C:\\a -S\\", ""},
        {"/D=C:\\a /S", 1, 0, 0, 0, 1, "", ""},
        // Glued switches are each a switch; /S anywhere keeps every box away.
        {"/S/U", 1, 1, 0, 1, 0, "", ""},
        {"/u/s", 1, 1, 0, 1, 0, "", ""},
        {"/S/D=C:\\x", 1, 1, 0, 0, 0, "C:\\x\\", ""},
        {"/S/X", 1, 1, 0, 0, 1, "", ""},
        {"/X/S", 1, 1, 0, 0, 1, "", ""},
        {"/SU", 1, 0, 0, 0, 1, "", ""},
        // Folders Windows would take for something else: devices, parts it drops or
        // resolves, reserved names, streams.
        {"/S /D=\\\\.\\pipe\\x", 1, 1, 0, 0, 1, "", ""},
        {"/S /D=\\\\?\\C:\\x", 1, 1, 0, 0, 1, "", ""},
        {"/D=C:\\a\\..\\b", 1, 0, 0, 0, 1, "", ""},
        {"/D=C:\\a\\.\\b", 1, 0, 0, 0, 1, "", ""},
        {"/D=C:\\NUL\\x", 1, 0, 0, 0, 1, "", ""},
        {"/D=C:\\x\\com1.txt", 1, 0, 0, 0, 1, "", ""},
        {"/D=C:\\x\\Con ", 1, 0, 0, 0, 1, "", ""},
        {"/D=C:\\x\\lpt9", 1, 0, 0, 0, 1, "", ""},
        {"/D=C:\\x.\\y", 1, 0, 0, 0, 1, "", ""},
        {"/D=C:\\x \\y", 1, 0, 0, 0, 1, "", ""},
        {"/D=C:\\x:stream", 1, 0, 0, 0, 1, "", ""},
        {"/D=C:\\Console\\COM10\\x.y", 1, 0, 0, 0, 0, "C:\\Console\\COM10\\x.y\\", ""},
        // A short (8.3) part is a folder's other name.
        {"/D=C:\\E2E-~H0T\\A_LO~DLY\\New Plug-ins", 1, 0, 0, 0, 0, "C:\\E2E-~H0T\\A_LO~DLY\\New Plug-ins\\", ""},
        // Superscript digits name the ports too.
        {"/D=C:\\x\\COM¹\\y", 1, 0, 0, 0, 1, "", ""},
        {"/D=C:\\x\\com².txt", 1, 0, 0, 0, 1, "", ""},
        {"/D=C:\\x\\LPT³", 1, 0, 0, 0, 1, "", ""},
        {"/D=C:\\x\\COM⁴", 1, 0, 0, 0, 0, "C:\\x\\COM⁴\\", ""},
        // A root is no folder to install into.
        {"/D=C:\\", 1, 0, 0, 0, 1, "", ""},
        {"/D=\\\\server\\share\\", 1, 0, 0, 0, 1, "", ""},
        {"/D=\\\\server\\share\\x", 1, 0, 0, 0, 0, "\\\\server\\share\\x\\", ""},
        // Other installers' words, as scripts pass them out of habit.
        {"/VERYSILENT /SUPPRESSMSGBOXES /NORESTART", 1, 1, 0, 0, 0, "", ""},
        {"/silent /sp- /nocancel", 1, 1, 0, 0, 0, "", ""},
        {"/QUIET", 1, 1, 0, 0, 0, "", ""},
        {"/qn", 1, 1, 0, 0, 0, "", ""},
        {"/S /DIR=C:\\Custom\\Plug-ins", 1, 1, 0, 0, 0, "C:\\Custom\\Plug-ins\\", ""},
        {"/NORESTART", 1, 0, 0, 0, 0, "", ""},
        {"/LOG /LOG=C:\\x.log", 1, 0, 0, 0, 1, "", "C:\\x.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CommandLine line;
        ParseCommandLine(fixture::W(c.line).c_str(), &line);
        EXPECT_EQ(c.given, line.given);
        EXPECT_EQ(c.silent, line.silent);
        EXPECT_EQ(c.help, line.help);
        EXPECT_EQ(c.uninstall, line.uninstall);
        EXPECT_EQ(c.bad, line.bad);
        EXPECT_EQ(c.folder, fixture::U(line.folder));
        EXPECT_EQ(c.log, fixture::U(line.logPath));
    }
}

// A folder or log path longer than its buffer is a bad line, never cut to another path.
TEST(CommandLine, OverlongValuesAreBadNeverCut) {
    CommandLine line;
    std::string folder = "/D=C:\\" + std::string(420, 'f');
    ParseCommandLine(fixture::W(folder).c_str(), &line);
    EXPECT_EQ(1, line.bad);
    EXPECT_STREQ(L"", line.folder);
    std::string log = "/LOG=C:\\" + std::string(300, 'l');
    ParseCommandLine(fixture::W(log).c_str(), &line);
    EXPECT_EQ(1, line.bad);
    EXPECT_STREQ(L"", line.logPath);
    ParseCommandLine(nullptr, &line);
    EXPECT_EQ(0, line.given);
}

}  // namespace
