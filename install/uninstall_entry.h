// What makes the plug-in removable the Windows way: a copy of this setup as its uninstaller
// in an administrators-only folder under Program Files, and the Apps & features entry that
// names it (in the 32-bit registry view, where the 32-bit release writes it).
#pragma once

#include <windows.h>

// The Apps & features entry's key, below HKEY_LOCAL_MACHINE (tests read it).
extern const wchar_t kUninstallKey[];

// The uninstaller copy's full path (Program Files\<vendor>\<product>\uninstall.exe), or
// false when Program Files cannot be found.
bool UninstallerPath(wchar_t* path, int capacity);

// Whether an uninstaller can be put in place, asked before anything is installed.
enum UninstallerCheck {
    kUninstallerReady,     // the product folder is safe and this program's file is proven
    kProductFolderUnsafe,  // the product folder cannot be made, is a link or others may change it
    kOwnImageUnproven,     // this setup's file is not proven to be the program that runs
};

// Checks that the product folder is safe to use (OpenProductFolder, made when missing) and
// that this program is the uninstaller there already or its own file is proven to be the
// running image (ReadOwnImage). Writes nothing; the last error says why it is not ready.
UninstallerCheck CheckUninstaller();

// Copies the running setup (its very bytes, signature included, from the file held since
// the start and checked to be the image that runs) to the uninstaller's place, the way a
// plug-in is written, then writes or updates the entry. Returns false, the last error
// saying why, when either could not be written.
bool WriteUninstaller();

// Removes the entry, and the uninstaller copy and its folder: through their handles, or,
// when the copy is the running program, which cannot delete itself, by renaming it aside to
// a fresh name that alone is deleted at the next restart. Returns false when something of
// it is left for the restart.
bool RemoveUninstaller();

// Whether the running program is the uninstaller copy (the same file, by its identity).
bool RunningAsUninstaller();

// When the product is not installed (no entry), removes the uninstaller's folders where
// they are empty: what a removal's own copy left for a later run.
void RemoveEmptyUninstallerFolders();
