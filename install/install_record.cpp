#include "install/install_record.h"

#include <sddl.h>

#include "discovery/path_text.h"
#include "install/trusted_security.h"

#define RECORD_PARENT L"Software\\" VENDOR_COMPANY
#define RECORD_LEAF L"" PRODUCT_NAME " setup"

const wchar_t kRecordKey[] = RECORD_PARENT "\\" RECORD_LEAF;

namespace {

// SYSTEM and administrators may change the record; everyone else may read it. Protected:
// nothing looser is inherited from a vendor key that predates the setup.
const wchar_t kRecordSecurity[] = L"O:BAD:P(A;OICI;KA;;;SY)(A;OICI;KA;;;BA)(A;OICI;KR;;;WD)";

// Whether only those who may change the record can write to the key or change who may.
bool OnlyAdministratorsWrite(HKEY key) {
    DWORD size = 0;
    SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    if (RegGetKeySecurity(key, what, nullptr, &size) != ERROR_INSUFFICIENT_BUFFER || size == 0) return false;
    PSECURITY_DESCRIPTOR descriptor = HeapAlloc(GetProcessHeap(), 0, size);
    if (!descriptor) return false;
    const ACCESS_MASK changes = GENERIC_WRITE | GENERIC_ALL | KEY_SET_VALUE | KEY_CREATE_SUB_KEY |
                                KEY_CREATE_LINK | WRITE_DAC | WRITE_OWNER | DELETE | MAXIMUM_ALLOWED;
    bool ok = RegGetKeySecurity(key, what, descriptor, &size) == ERROR_SUCCESS &&
              OnlyTrustedMayChange(descriptor, changes, nullptr);
    HeapFree(GetProcessHeap(), 0, descriptor);
    return ok;
}

// Whether the key at the path is a registry link (to anywhere else).
bool IsLink(const wchar_t* path) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE | kMachineView, &key) !=
        ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    bool link =
        RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
        type == REG_LINK;
    RegCloseKey(key);
    return link;
}

// Checks the key at the path: no link, only administrators may change it.
bool TrustedKey(const wchar_t* path) {
    if (IsLink(path)) return false;
    HKEY key;
    LONG status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, READ_CONTROL | kMachineView, &key);
    if (status != ERROR_SUCCESS) return false;
    bool trusted = OnlyAdministratorsWrite(key);
    RegCloseKey(key);
    return trusted;
}

// Makes the record's key, when missing, with its own security; then checks it.
bool CreateTrustedRecordKey() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kRecordSecurity, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    HKEY key = nullptr;
    DWORD disposition = 0;
    LONG status =
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRecordKey, 0, nullptr, 0,
                        KEY_READ | WRITE_DAC | WRITE_OWNER | kMachineView, &attributes, &key, &disposition);
    // Set once more on a key made now: not every registry takes it from the creation.
    if (status == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY)
        status = RegSetKeySecurity(key, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    if (status != ERROR_SUCCESS) {
        if (key) RegCloseKey(key);
        SetLastError((DWORD)status);
        return false;
    }
    RegCloseKey(key);
    if (!TrustedKey(kRecordKey)) {
        SetLastError(ERROR_INVALID_OWNER);
        return false;
    }
    return true;
}

// One subkey of the record, opened for the call's length; never one of a record that is
// not trusted.
struct RecordKey {
    HKEY key = nullptr;
    bool missing = false;  // opening only: the subkey (or the whole record) is not there
    RecordKey(const wchar_t* part, bool create) {
        wchar_t path[200];
        CopyText(path, CountOf(path), kRecordKey);
        AppendText(path, CountOf(path), L"\\");
        AppendText(path, CountOf(path), part);
        if (create) {
            if (!CreateTrustedRecordKey()) return;
            LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0,
                                          KEY_READ | KEY_WRITE | kMachineView, nullptr, &key, nullptr);
            if (status != ERROR_SUCCESS) {
                key = nullptr;
                SetLastError((DWORD)status);
                return;
            }
        } else {
            if (!RecordTrusted()) return;
            LONG status =
                RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | KEY_WRITE | kMachineView, &key);
            if (status != ERROR_SUCCESS) {
                key = nullptr;
                missing = status == ERROR_FILE_NOT_FOUND;
                return;
            }
        }
        // A subkey is made by the setup under a trusted record; one that is a link or
        // carries looser rights was put there by someone else.
        if (IsLink(path) || !OnlyAdministratorsWrite(key)) {
            RegCloseKey(key);
            key = nullptr;
            missing = false;
            SetLastError(ERROR_INVALID_OWNER);
        }
    }
    ~RecordKey() {
        if (key) RegCloseKey(key);
    }
    RecordKey(const RecordKey&) = delete;
    RecordKey& operator=(const RecordKey&) = delete;
    // The value name at index (kPathText), or false at the end. *failed tells an error
    // from the end.
    bool NameAt(DWORD index, wchar_t* name, bool* failed = nullptr) {
        DWORD size = kPathText;
        LONG status = key ? RegEnumValueW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr)
                          : ERROR_NO_MORE_ITEMS;
        if (failed && status != ERROR_SUCCESS && status != ERROR_NO_MORE_ITEMS) *failed = true;
        return status == ERROR_SUCCESS;
    }
    // Whether the part could be read: there, or missing from a trusted record.
    bool Readable() const { return key || missing; }
};

const wchar_t kFiles[] = L"Files", kAside[] = L"Aside", kMade[] = L"Made folders";

// Whether path names a file directly in folder (letter case aside).
bool DirectlyIn(const wchar_t* path, const wchar_t* folder) {
    wchar_t parent[kPathText];
    CopyText(parent, CountOf(parent), path);
    return lstrcmpiW(CutAfterLast(parent, '\\'), folder) == 0;
}

void DeleteValue(const wchar_t* part, const wchar_t* name) {
    RecordKey record(part, false);
    if (record.key) RegDeleteValueW(record.key, name);
}

// "size hash", or "size" alone when the hash is unknown.
bool SetSizeAndHash(HKEY key, const wchar_t* name, ULONGLONG size, const wchar_t* hash) {
    wchar_t line[kHashText + 32];
    wsprintfW(line, L"%lu", (DWORD)size);
    if (size >> 32) wsprintfW(line, L"%lu%09lu", (DWORD)(size / 1000000000), (DWORD)(size % 1000000000));
    if (hash[0]) {
        AppendText(line, CountOf(line), L" ");
        AppendText(line, CountOf(line), hash);
    }
    return RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)line, (lstrlenW(line) + 1) * sizeof(wchar_t)) ==
           ERROR_SUCCESS;
}

// The "size hash" lines of a part, every one of them: a line that cannot be read comes
// with an empty hash.
bool ReadSizesAndHashes(const wchar_t* part, RecordList<RecordedFile>* out) {
    RecordKey record(part, false);
    if (!record.Readable()) return false;
    bool failed = false;
    wchar_t name[kPathText];
    for (DWORD index = 0; record.NameAt(index, name, &failed); ++index) {
        RecordedFile* file = out->Add();
        if (!file) return false;
        CopyText(file->path, CountOf(file->path), name);
        wchar_t line[kHashText + 32] = L"";
        DWORD type = 0, size = (CountOf(line) - 1) * sizeof(wchar_t);
        if (RegQueryValueExW(record.key, name, nullptr, &type, (BYTE*)line, &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            continue;
        line[size / sizeof(wchar_t)] = 0;
        const wchar_t* p = line;
        for (; *p >= '0' && *p <= '9'; ++p)
            file->size = file->size * 10 + (ULONGLONG)(*p - '0');
        if (p == line || *p != ' ' || lstrlenW(p + 1) != kHashText - 1) continue;
        bool hex = true;
        for (const wchar_t* h = p + 1; *h; ++h)
            hex = hex && ((*h >= '0' && *h <= '9') || (*h >= 'A' && *h <= 'F') || (*h >= 'a' && *h <= 'f'));
        if (hex) CopyText(file->hash, CountOf(file->hash), p + 1);
    }
    return !failed;
}

}  // namespace

bool RecordTrusted() {
    HKEY key;
    LONG status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRecordKey, REG_OPTION_OPEN_LINK,
                                KEY_QUERY_VALUE | kMachineView, &key);
    if (status == ERROR_FILE_NOT_FOUND) return true;
    if (status == ERROR_SUCCESS) RegCloseKey(key);
    if (status != ERROR_SUCCESS || !TrustedKey(kRecordKey)) {
        SetLastError(ERROR_INVALID_OWNER);
        return false;
    }
    return true;
}

bool RecordFolder(const wchar_t* folder, const DeployOutcome& outcome, bool complete) {
    RecordKey files(kFiles, true);
    if (!files.key) return false;
    // The folder's earlier lines go first; deleting shifts the indices, so look again.
    wchar_t name[kPathText];
    if (complete) {
        for (DWORD index = 0; files.NameAt(index, name);) {
            if (DirectlyIn(name, folder))
                RegDeleteValueW(files.key, name);
            else
                ++index;
        }
    }
    bool ok = true;
    for (int i = 0; i < outcome.fileCount; ++i) {
        const WrittenFile& file = outcome.files[i];
        // Taken once: a stored build's was checked when it was expanded.
        wchar_t hash[kHashText];
        if (file.hash[0])
            CopyText(hash, CountOf(hash), file.hash);
        else if (!HashBytes(file.bytes, file.size, hash)) {
            ok = false;
            continue;
        }
        // "size hash": nothing of it looks like a folder to the discovery, which walks this tree.
        ok = SetSizeAndHash(files.key, file.path, file.size, hash) && ok;
        if (file.aside.name[0]) RecordAside(folder, file.aside);
    }
    return ok;
}

bool RecordMadeFolder(const MadeFolder& folder) {
    RecordKey made(kMade, true);
    // Binary, not a text: the discovery walks this tree for folder texts, and must not
    // take the record's own lines for an editor's plug-in folder.
    return made.key &&
           RegSetValueExW(made.key, folder.path, 0, REG_BINARY, (const BYTE*)folder.finalPath,
                          (DWORD)(lstrlenW(folder.finalPath) + 1) * sizeof(WCHAR)) == ERROR_SUCCESS;
}

bool ReadRecordedFiles(RecordList<RecordedFile>* files) {
    return ReadSizesAndHashes(kFiles, files);
}

void ForgetFile(const wchar_t* path) {
    DeleteValue(kFiles, path);
}

void RecordAside(const wchar_t* folder, const AsideFile& aside) {
    wchar_t path[kPathText];
    CopyText(path, CountOf(path), folder);
    AppendText(path, CountOf(path), aside.name);
    RecordKey record(kAside, true);
    if (record.key) SetSizeAndHash(record.key, path, aside.size, aside.hash);
}

void ForgetAside(const wchar_t* path) {
    DeleteValue(kAside, path);
}

bool ReadAsides(RecordList<RecordedFile>* asides) {
    return ReadSizesAndHashes(kAside, asides);
}

void ForgetMadeFolder(const wchar_t* folder) {
    DeleteValue(kMade, folder);
}

bool ReadMadeFolders(RecordList<MadeFolder>* folders) {
    RecordKey record(kMade, false);
    if (!record.Readable()) return false;
    bool failed = false;
    wchar_t name[kPathText];
    for (DWORD index = 0; record.NameAt(index, name, &failed); ++index) {
        MadeFolder* folder = folders->Add();
        if (!folder) return false;
        CopyText(folder->path, CountOf(folder->path), name);
        DWORD type = 0, size = sizeof folder->finalPath - sizeof(WCHAR);
        if (RegQueryValueExW(record.key, name, nullptr, &type, (BYTE*)folder->finalPath, &size) !=
                ERROR_SUCCESS ||
            type != REG_BINARY)
            folder->finalPath[0] = 0;  // a line of an older setup, or none that can be read
        else
            folder->finalPath[size / sizeof(WCHAR)] = 0;
    }
    return !failed;
}

DWORD RecordedKilobytes() {
    RecordList<RecordedFile> files;
    ReadRecordedFiles(&files);
    ULONGLONG bytes = 0;
    for (int i = 0; i < files.count; ++i)
        bytes += files.items[i].size;
    return (DWORD)((bytes + 1023) / 1024);
}

void DeleteRecord() {
    // RegDeleteTree takes no view: open the parent in the record's view and delete below it.
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, RECORD_PARENT, 0, KEY_ALL_ACCESS | kMachineView, &key) !=
        ERROR_SUCCESS)
        return;
    RegDeleteTreeW(key, RECORD_LEAF);
    RegDeleteKeyExW(key, RECORD_LEAF, kMachineView, 0);
    RegCloseKey(key);
}
