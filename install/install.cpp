#include "install/install.h"

#include "deploy/payload.h"
#include "deploy/variant_rule.h"
#include "discovery/path_text.h"
#include "install/install_record.h"
#include "install/journal.h"
#include "install/product_folder.h"
#include "install/uninstall_entry.h"

Journal g_journal;

namespace {

constexpr int kMadeLevels = 32;

// The folders an install made, top down: the missing levels above the target folder, then
// the target folder itself.
struct MadeLevels {
    MadeFolder levels[kMadeLevels];
    int count;
};
MadeLevels g_made;

// Makes each missing level above the folder (ending with a backslash), from the top, and
// keeps what each resolved to once made: a plain folder, no link. The folder itself is made
// by the open that holds it. Returns false, the last error saying why, when a level cannot
// be made.
bool MakeMissingParents(const wchar_t* folder) {
    g_made.count = 0;
    int length = lstrlenW(folder);
    // Levels start after the root: "C:\" or "\\server\share\".
    int start = 3;
    if (folder[0] == '\\' && folder[1] == '\\') {
        int separators = 0;
        for (start = 2; start < length && separators < 2; ++start)
            if (folder[start] == '\\') ++separators;
    }
    for (int i = start; i < length - 1; ++i) {
        if (folder[i] != '\\') continue;
        MadeFolder level = {};
        lstrcpynW(level.path, folder, i + 2);
        if (GetFileAttributesW(level.path) != INVALID_FILE_ATTRIBUTES) continue;
        if (!CreateDirectoryW(level.path, nullptr)) return false;
        HANDLE handle =
            CreateFileW(level.path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return false;
        BY_HANDLE_FILE_INFORMATION info;
        DWORD got = 0;
        if (GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            got = GetFinalPathNameByHandleW(handle, level.finalPath, MAX_PATH * 2, FILE_NAME_NORMALIZED);
        CloseHandle(handle);
        if (got == 0 || got >= MAX_PATH * 2 || g_made.count == kMadeLevels) {
            SetLastError(ERROR_DIRECTORY);
            return false;
        }
        g_made.levels[g_made.count++] = level;
    }
    return true;
}

// Whether the held folder is the very one the path asked for names (no level swapped for a
// link while the levels were made).
bool HeldWhereAsked() {
    return HandleIsAt(g_deploy.folder.handle, g_deploy.targetFolder);
}

// Removes the levels made for an install that put nothing in them, deepest first.
void RemoveMadeLevels() {
    for (int i = g_made.count - 1; i >= 0; --i)
        RemoveEmptyFolder(g_made.levels[i].path, g_made.levels[i].finalPath);
    g_made.count = 0;
}

}  // namespace

InstallResult InstallIntoTarget(bool create) {
    g_deploy.outcome.Clear();
    g_made.count = 0;
    g_journal.Line(L"Installing into: ", g_deploy.targetFolder);
    // Nothing goes in that could not be taken away again by a program of its own: an
    // uninstaller that deployment tools run as SYSTEM is this very program or none.
    UninstallerCheck check = CheckUninstaller();
    if (check != kUninstallerReady) {
        DWORD error = GetLastError();
        wchar_t folder[MAX_PATH] = L"";
        ProductFolderPath(folder, CountOf(folder), false);
        if (check == kOwnImageUnproven)
            g_journal.Failure(
                L"Nothing installed: this setup's own file is not the program that runs (it was "
                "replaced or changed after it was started); download the setup again",
                L"", error);
        else
            g_journal.Failure(
                L"Nothing installed: the uninstaller's folder is a link, or others than "
                "administrators may change it: ",
                folder, error);
        SetLastError(error);
        return check == kOwnImageUnproven ? kSetupNotProven : kUnsafeUninstallerFolder;
    }
    // Held from here to the end of the install: every file goes in relative to it. Every
    // missing level is made; a level made now is never one that was swapped for a link.
    if (create && !MakeMissingParents(g_deploy.targetFolder)) {
        g_journal.Failure(L"Could not create the folder ", g_deploy.targetFolder, GetLastError());
        RemoveMadeLevels();
        return kFolderUnusable;
    }
    if (!OpenTargetFolder(create ? 1 : 0)) {
        g_journal.Failure(L"Could not create or open the folder ", g_deploy.targetFolder, GetLastError());
        RemoveMadeLevels();
        return kFolderUnusable;
    }
    if ((g_made.count || g_deploy.folder.made) && !HeldWhereAsked()) {
        CloseTargetFolder(1);
        RemoveMadeLevels();
        SetLastError(ERROR_PATH_NOT_FOUND);
        g_journal.Failure(L"The folder was moved or replaced while setup made it: ", g_deploy.targetFolder,
                          ERROR_PATH_NOT_FOUND);
        return kFolderUnusable;
    }
    VariantList builds = PayloadTypesFor(g_deploy.targetFolder);
    for (int i = 0; i < builds.count; ++i)
        DeployPayloadType(builds.types[i]);
    const DeployOutcome& outcome = g_deploy.outcome;
    // A folder made for this install stays when anything went into it; made and left
    // empty by a failure, it goes again, and so do the levels made above it.
    bool keep = !outcome.failed || outcome.fileCount > 0;
    if (g_deploy.folder.made && keep && g_made.count < kMadeLevels) {
        MadeFolder& target = g_made.levels[g_made.count++];
        CopyText(target.path, CountOf(target.path), g_deploy.targetFolder);
        lstrcpynW(target.finalPath, g_deploy.folder.finalPath, MAX_PATH * 2);
    }
    CloseTargetFolder(outcome.failed != 0);
    if (!keep) {
        RemoveMadeLevels();
        return kInstallFailed;
    }
    // What was written, and how to take it away again: also what a failed install did
    // write, so that a removal can take it.
    bool removable = true;
    if (!RecordFolder(g_deploy.targetFolder, outcome, outcome.failed == 0)) {
        g_journal.Failure(L"Could not record the files written in ", g_deploy.targetFolder, GetLastError());
        removable = false;
    }
    for (int i = 0; i < g_made.count; ++i)
        if (!RecordMadeFolder(g_made.levels[i])) removable = false;
    if (!WriteUninstaller()) {
        g_journal.Failure(L"Could not write the uninstaller and its entry", L"", GetLastError());
        removable = false;
    }
    if (outcome.failed) return kInstallFailed;
    return removable ? kInstalled : kNotRemovable;
}
