// Writes the payload resources of a module: plug-in builds as files into the target
// folder, preset blobs as binary values under HKEY_CURRENT_USER.
#pragma once

#include <windows.h>

constexpr int kTargetText = 400;
constexpr int kPathText = 800 + 32;  // a 399-character folder, a formatted name, a temporary suffix

// Why a payload file is not in place.
enum DeployFailure {
    kDeployOk = 0,
    kDeployWriteFailed,    // the file could not be written whole or moved into place
    kDeployPathTooLong,    // the file's path is longer than Windows allows
    kDeployBuildMissing,   // the executable does not carry the build, or it cannot be loaded
};

// What the last deployments did; the dialog reports a failed write instead of success.
struct DeployOutcome {
    int written;                    // payload files written whole and in place
    int failed;                     // payload files (or whole builds) that are not in place
    DeployFailure firstReason;      // why the first of them failed
    char firstFailure[kPathText];   // path of the first file that failed; for a missing
                                    // build, the folder followed by the build's resource name
    void Clear();                   // nothing written, nothing failed
};

// Paths longer than this are refused by Windows' file calls (MAX_PATH with its NUL).
constexpr int kLongestFilePath = 259;

// Process-wide state of the deployment.
struct DeployState {
    HMODULE module;                 // whose resources are deployed
    char targetFolder[kTargetText];  // ends with a backslash
    DeployOutcome outcome;
    void Reset();  // empty folder, zero outcome, exclusion list emptied (tests)
};
extern DeployState g_deploy;

// Records a component that is not to be deployed (first free exclusion slot; dropped when
// all 20 are taken, or when the name is recorded already).
void AddExclusion(const char* componentName);

// Empties the exclusion list (before the install action records the unchecked components).
void ClearExclusions();

// Deploys every resource of the type (3000 or 3001) in g_deploy.module. A type of which
// the module holds no resource is recorded as a failure.
void DeployPayloadType(int type);

// EnumResourceNamesA callback: deploys one resource. Returns FALSE only when the resource
// cannot be found, sized or loaded (which ends the enumeration); that is recorded as a
// failure too.
BOOL CALLBACK DeployPayloadResource(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param);

// Resource name -> file name, in place: VELLUCENT2(X64).8BF -> Vellucent2(X64).8bf,
// "__" removed and the next letter capitalised, "_" -> space, ":" removed. Returns name.
char* FormatPayloadName(char* name);

// Creates HKCU\keyPath as needed and sets the value (REG_SZ when isText, else REG_BINARY).
// Failures are silent.
void WriteUserRegValue(const char* keyPath, const char* valueName, DWORD size, const void* bytes, int isText);
