// Writes the payload resources of a module: plug-in builds as files into the target
// folder, preset blobs as binary values under HKEY_CURRENT_USER.
#pragma once

#include <windows.h>

#include "deploy/folder_writer.h"

constexpr int kTargetText = 400;
constexpr int kPathText = 800 + 32;  // a 399-character folder, a formatted name, a temporary suffix

// A plug-in file put in place: what an install records of it.
struct WrittenFile {
    wchar_t path[kPathText];                // where it was written
    const BYTE* bytes;                   // its bytes: in the deployed module's resources, or
                                         // expanded (owned, freed by Clear)
    BYTE* expanded;                      // the expanded bytes this outcome owns, or null
    wchar_t hash[kHashText];                // their SHA-256, checked when they were expanded;
                                         // empty when it is still to be taken
    DWORD size;
    AsideFile aside;                     // the old file aside in the folder, gone at the next
                                         // restart; its name empty when nothing went aside
};
constexpr int kWrittenFiles = 8;

// What the last deployments did; the dialog reports a failed write instead of success.
struct DeployOutcome {
    int written;                    // payload files written whole and in place
    int failed;                     // payload files (or whole builds) that are not in place
    DeployFailure firstReason;      // why the first of them failed
    DWORD firstError;               // and the Windows error code that said so
    wchar_t firstFailure[kPathText];   // path of the first file that failed; for a missing
                                    // build, the folder followed by the build's resource name
    WrittenFile files[kWrittenFiles];  // the first plug-in files written whole and in place
    int fileCount;
    void Clear();                   // nothing written, nothing failed
};

// Paths longer than this are refused by Windows' file calls (MAX_PATH with its NUL).
constexpr int kLongestFilePath = 259;

// Process-wide state of the deployment.
struct DeployState {
    HMODULE module;                 // whose resources are deployed
    int compressedBuilds;           // 1: its plug-in builds are stored compressed, as the
                                    // setup's own are; 0: as they are (modules of tests)
    wchar_t targetFolder[kTargetText];  // ends with a backslash
    HeldFolder folder;               // the target folder while an install holds it
    DeployOutcome outcome;
    // Told of every payload file as it is done: its path, kDeployOk or why not, and the
    // Windows error code (ERROR_SUCCESS when written). Null: nobody is told.
    void (*fileDone)(const wchar_t* path, DeployFailure reason, DWORD error);
    void Reset();  // folder let go, empty folder text, zero outcome, exclusion list emptied (tests)
};
extern DeployState g_deploy;

// Records a component that is not to be deployed (first free exclusion slot; dropped when
// all 20 are taken, or when the name is recorded already).
void AddExclusion(const wchar_t* componentName);

// Empties the exclusion list (before the install action records the unchecked components).
void ClearExclusions();

// Opens the target folder and holds it until CloseTargetFolder; every file is then written
// relative to it. With create set, a missing folder is made (one level). Returns false,
// holding nothing, when it neither exists nor could be made or is not a plain folder.
bool OpenTargetFolder(int create);

// Lets the target folder go; when removeIfMade is set and OpenTargetFolder made it, it is
// removed through its handle if it is empty.
void CloseTargetFolder(int removeIfMade);

// Deploys every resource of the type (3000 or 3001) in g_deploy.module. A type of which
// the module holds no resource is recorded as a failure.
void DeployPayloadType(int type);

// EnumResourceNamesA callback: deploys one resource. Returns FALSE only when the resource
// cannot be found, sized or loaded (which ends the enumeration); that is recorded as a
// failure too.
BOOL CALLBACK DeployPayloadResource(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param);

// Resource name -> file name, in place: VELLUCENT2(X64).8BF -> Vellucent2(X64).8bf,
// "__" removed and the next letter capitalised, "_" -> space, ":" removed. Returns name.
wchar_t* FormatPayloadName(wchar_t* name);

// Creates HKCU\keyPath as needed and sets the value (REG_SZ when isText, else REG_BINARY).
// Failures are silent.
void WriteUserRegValue(const wchar_t* keyPath, const wchar_t* valueName, DWORD size, const void* bytes, int isText);
