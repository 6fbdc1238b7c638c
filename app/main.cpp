// Process entry of the installer: one instance per logon, one skinned modal dialog; or,
// with /S, an install without any window; or, with /U, the removal.
#include <windows.h>

#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/install_guard.h"
#include "app/interactive.h"
#include "app/run_log.h"
#include "app/safe_loading.h"
#include "app/unattended.h"
#include "app/uninstall.h"
#include "deploy/payload.h"
#include "dialog/shell_calls.h"
#include "discovery/path_text.h"
#include "install/own_image.h"
#include "install/product_folder.h"
#include "install/removal.h"
#include "install/uninstall_entry.h"

namespace {

const wchar_t kTitle[] = L"Vellucent setup";
const wchar_t kUpdateNeeded[] =
    L"This setup needs Windows update KB2533623, which lets a program keep the DLLs that lie "
    "in its own folder (such as a Downloads folder) from being loaded with administrator "
    "rights. Install it through Windows Update, or use Windows 8 or later, and run setup again.";

// Whether a person can see this process's windows: its window station is the interactive
// one. Run as SYSTEM in session 0 (a deployment tool), nobody could close a box.
bool InteractiveDesktop() {
    DWORD session = 0;
    if (ProcessIdToSessionId(GetCurrentProcessId(), &session) && session == 0) return false;
    USEROBJECTFLAGS flags = {};
    HWINSTA station = GetProcessWindowStation();
    return station && GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
           (flags.dwFlags & WSF_VISIBLE);
}

// /LOG alone: a log in the Windows folder's Temp, named for the setup (its file name, ".log").
// Never the TEMP of the environment: an elevated setup takes that from the user's own
// settings, which any program of the user may point at a system folder.
bool LogInTemp(wchar_t* path, int capacity) {
    wchar_t self[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (!length || length >= MAX_PATH) return false;
    wchar_t* name = self;
    for (wchar_t* c = self; *c; ++c)
        if (*c == '\\') name = c + 1;
    wchar_t* dot = nullptr;
    for (wchar_t* c = name; *c; ++c)
        if (*c == '.') dot = c;
    if (dot) *dot = 0;
    UINT windowsLength = GetSystemWindowsDirectoryW(path, capacity);
    return windowsLength && (int)windowsLength < capacity && EnsureTrailingBackslash(path, capacity) &&
           AppendText(path, capacity, L"Temp\\") && AppendText(path, capacity, name) &&
           AppendText(path, capacity, L".log");
}

// The command line without the program's name, read as Unicode: the name is skipped as
// the system skips it for WinMain (quoted, or up to the first blank), then the blanks.
const wchar_t* Arguments() {
    const wchar_t* p = GetCommandLineW();
    if (*p == '"') {
        for (++p; *p && *p != '"'; ++p) {
        }
        if (*p) ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t')
            ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// Ends the run's log with its exit code.
int Finish(int code) {
    wchar_t text[32];
    wsprintfW(text, L"%d", code);
    g_runLog.Line(L"Exit code: ", text);
    g_runLog.Close();
    return code;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // The file this program was started from is held since the loader's call of its
    // thread-storage callback, so that nobody can replace it from then on; the uninstaller
    // is copied from it. Held here again only if that open failed.
    HoldOwnImage();
    // Before anything can load a library: nothing is ever loaded from the download folder.
    bool searchRestricted = RestrictDllSearch(GetModuleHandleW(L"kernel32.dll"));
    // A registry text naming an empty card reader or DVD drive is probed without the
    // system's "no disk" box.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

    static CommandLine line;
    const wchar_t* arguments = Arguments();
    ParseCommandLine(arguments, &line);
    // Without a person to see it, no box is ever shown: what it would say goes to the log
    // and the exit code.
    line.boxes = InteractiveDesktop();
    bool boxes = !line.silent && line.boxes;
    if (line.logInTemp && !line.bad && !LogInTemp(line.logPath, CountOf(line.logPath))) line.bad = 1;
    if (line.logPath[0]) {
        // The Windows folder's Temp lets every user make files: a log found there is taken
        // only when it is an administrator's.
        if (!g_runLog.Open(line.logPath, line.logInTemp != 0)) {
            // Never a write elsewhere: a log that is a link, or cannot be made, is refused.
            if (boxes) {
                wchar_t text[kLogPathText + 400];
                CopyText(text, CountOf(text), L"Setup does not write its log to\n\n");
                AppendText(text, CountOf(text), line.logPath);
                AppendText(text, CountOf(text),
                           L"\n\nThe file cannot be made there, it is a link to another file, or it is "
                           L"another user's "
                           "file. Give another "
                           "file with /LOG= and run setup again.");
                MessageBoxW(nullptr, text, kTitle, MB_OK | MB_ICONERROR);
            }
            return kExitBadCommandLine;
        }
        g_runLog.Header(arguments);
        LogDeployment();
    }
    // Where the system cannot keep the download folder out of the DLL search, an elevated
    // setup does not run at all.
    if (!searchRestricted) {
        g_runLog.Line(L"Windows update KB2533623 is missing: setup does not run without it.");
        if (boxes) MessageBoxW(nullptr, kUpdateNeeded, kTitle, MB_OK | MB_ICONERROR);
        return Finish(kExitUnsupportedWindows);
    }
    if (line.bad || line.help) {
        if (line.bad) g_runLog.Line(L"Bad command line; nothing installed.");
        if (boxes)
            MessageBoxW(nullptr, kUsageText, kTitle, MB_OK | (line.bad ? MB_ICONERROR : MB_ICONINFORMATION));
        return Finish(line.bad ? kExitBadCommandLine : kExitSuccess);
    }

    // A second copy leaves the running one alone: the dialog ends quietly (also when the
    // name of its mutex is taken by anyone else), an unattended run or a removal says so,
    // for the deployment tool to retry later. Whatever installs or removes holds the
    // guard no program without administrator rights can take, in any session.
    HANDLE mutex = nullptr;
    if (!line.silent && !line.uninstall) {
        mutex = CreateMutexW(nullptr, TRUE, L" ");
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            if (mutex) CloseHandle(mutex);
            g_runLog.Line(L"Another copy of this setup is running; nothing installed.");
            return Finish(kExitSuccess);
        }
    }
    GuardResult guard = TakeInstallGuard();
    if (guard != kGuardTaken) {
        DWORD error = GetLastError();
        if (mutex) CloseHandle(mutex);
        if (guard == kGuardBusy) {
            g_runLog.Line(L"Another copy of this setup is running; nothing installed.");
            return Finish(line.silent || line.uninstall ? kExitAlreadyRunning : kExitSuccess);
        }
        // Never an install or removal that another copy could run at the same time.
        wchar_t folder[MAX_PATH] = L"";
        ProductFolderPath(folder, CountOf(folder), false);
        g_runLog.Failure(L"Setup cannot take its install lock in ", folder, error);
        if (boxes) {
            wchar_t text[MAX_PATH + 400];
            CopyText(text, CountOf(text), L"Setup cannot run: it could not make its install lock in\n\n");
            AppendText(text, CountOf(text), folder);
            AppendText(
                text, CountOf(text),
                L"\n\nThat folder may be a link to another place, users other than administrators may "
                "change it, or setup does not run with administrator rights. Ask your administrator to "
                "remove that folder or restore its permissions, then run setup again.");
            MessageBoxW(nullptr, text, kTitle, MB_OK | MB_ICONERROR);
        }
        return Finish(kExitInstallFailed);
    }
    g_deploy.module = instance;
    g_deploy.compressedBuilds = 1;

    // An install first deletes the old plug-ins earlier runs put aside, where free by now; a
    // removal does so once the user has said yes.
    if (!line.uninstall) CleanUpAsides();
    RemoveEmptyUninstallerFolders();
    int code = kExitSuccess;
    if (line.uninstall) {
        code = RunUninstall(line);
    } else if (line.silent) {
        code = RunUnattended(line);
    } else {
        code = RunDialog(instance, line);
    }
    EndCom();
    ReleaseInstallGuard();
    // The lock lay in the product folder: without an install, the folders it kept go now.
    RemoveEmptyUninstallerFolders();
    if (mutex) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
    return Finish(code);
}
