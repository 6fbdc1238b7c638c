// Real folders and registry keys in the test prefix, made and removed by the tests.
#pragma once

#include <windows.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace fixture {

// Texts between the tests' UTF-8 and the product's UTF-16.
inline std::wstring W(const std::string& utf8) {
    std::wstring out(utf8.size() + 1, L'\0');
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), &out[0], (int)out.size());
    out.resize(n > 0 ? n : 0);
    return out;
}
// Fills one of the product's text buffers from UTF-8, cut to fit.
template <size_t N>
inline void SetText(wchar_t (&dest)[N], const std::string& utf8) {
    lstrcpynW(dest, W(utf8).c_str(), (int)N);
}
inline std::string U(const std::wstring& text) {
    std::string out(text.size() * 3 + 1, '\0');
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), &out[0], (int)out.size(), nullptr, nullptr);
    out.resize(n > 0 ? n : 0);
    return out;
}

// Paths and names are UTF-8 here and go to Windows as UTF-16: a folder may be named in any
// script.

// Creates every missing level of an absolute folder path. Returns true when it exists.
inline bool MakeDirs(const std::string& path) {
    std::string part;
    for (size_t i = 0; i < path.size(); ++i) {
        part += path[i];
        if ((path[i] == '\\' || i + 1 == path.size()) && part.size() > 3) CreateDirectoryW(W(part).c_str(), nullptr);
    }
    DWORD attr = GetFileAttributesW(W(path).c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

// Removes a folder with everything below it (read-only files included).
inline void RemoveTree(const std::string& path) {
    std::string base = path;
    if (!base.empty() && base.back() == '\\') base.pop_back();
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(W(base + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = U(fd.cFileName);
            if (name == "." || name == "..") continue;
            std::string child = base + "\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                SetFileAttributesW(W(child).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(W(child).c_str());
            }
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryW(W(base).c_str());
}

// Runs a shell command line on the Unix host that Wine runs the tests on and returns once
// it has ended (Wine starts ELF programs given by their Z: path, but the handle it returns
// is not one to wait on: the command leaves a marker file instead). Returns false when it
// could not be started or did not end within ten seconds.
inline bool RunUnix(const std::string& shellCommand) {
    static int runs = 0;
    std::string marker = "/tmp/vellucent-unix-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runs);
    std::string markerSeenByWine = "Z:" + marker;
    for (char& c : markerSeenByWine)
        if (c == '/') c = '\\';
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string escaped;
    for (char c : shellCommand) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
    std::string command = "Z:\\bin\\sh -c \"" + escaped + "; touch " + marker + "\"";
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    for (int wait = 0; wait < 200; ++wait) {
        if (DeleteFileA(markerSeenByWine.c_str())) return true;
        Sleep(50);
    }
    return false;
}

// The Unix path of a path on drive C: of the test prefix (no slash at its end), for the
// host's own commands.
inline std::string UnixPathOnC(const std::string& windowsPath) {
    const char* prefix = getenv("WINEPREFIX");
    std::string out = std::string(prefix ? prefix : "") + "/drive_c/" + windowsPath.substr(3);
    for (char& c : out)
        if (c == '\\') c = '/';
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

// Makes link (a Unix path) a symbolic link to the folder target (a Unix path): the way Wine
// can show a directory link, which it reports as a reparse point and resolves as Windows
// resolves one. Windows' own CreateSymbolicLink is only a stub in this Wine.
inline bool MakeFolderLink(const std::string& unixLink, const std::string& unixTarget) {
    return RunUnix("ln -sfn '" + unixTarget + "' '" + unixLink + "'");
}

// Removes a link made by MakeFolderLink (never what it points to).
inline void RemoveFolderLink(const std::string& unixLink) { RunUnix("rm -f '" + unixLink + "'"); }

// Every name in a folder (files and folders, "." and ".." left out), sorted; folder ends
// with a backslash.
inline std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(W(folder + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = U(fd.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

inline bool Exists(const std::string& path) { return GetFileAttributesW(W(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

inline std::string ReadFileText(const std::string& path) {
    std::string out;
    HANDLE h = CreateFileW(W(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return out;
    char buf[4096];
    DWORD got;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
    CloseHandle(h);
    return out;
}

inline void WriteFileText(const std::string& path, const std::string& text) {
    HANDLE h = CreateFileW(W(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put;
    if (h == INVALID_HANDLE_VALUE) return;
    WriteFile(h, text.data(), (DWORD)text.size(), &put, nullptr);
    CloseHandle(h);
}

// view: 0 the process's own view, or KEY_WOW64_64KEY / KEY_WOW64_32KEY. The data of a text
// type is UTF-8 here (size in bytes, its NULs included) and is stored as UTF-16.
inline void SetValue(HKEY root, const std::string& key, const std::string& name, DWORD type, const void* data,
                     DWORD size, REGSAM view = 0) {
    HKEY h;
    if (RegCreateKeyExW(root, W(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &h, nullptr) != 0)
        return;
    std::wstring text;
    if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
        text = W(std::string((const char*)data, size));
        data = text.data();
        size = (DWORD)(text.size() * sizeof(wchar_t));
    }
    RegSetValueExW(h, name.empty() ? nullptr : W(name).c_str(), 0, type, (const BYTE*)data, size);
    RegCloseKey(h);
}

inline void SetString(HKEY root, const std::string& key, const std::string& name, const std::string& value,
                      REGSAM view = 0, DWORD type = REG_SZ) {
    SetValue(root, key, name, type, value.c_str(), (DWORD)value.size() + 1, view);
}

// Sets a REG_SZ value in a key made level by level, each opened relative to the one above:
// Wine refuses a whole key path over 260 characters, not a deep key.
inline void SetStringDeep(HKEY root, const std::vector<std::string>& levels, const std::string& name,
                          const std::string& value) {
    HKEY key = root;
    for (const std::string& level : levels) {
        HKEY next;
        LONG status = RegCreateKeyExW(key, W(level).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &next, nullptr);
        if (key != root) RegCloseKey(key);
        if (status != 0) return;
        key = next;
    }
    std::wstring text = W(value);
    RegSetValueExW(key, W(name).c_str(), 0, REG_SZ, (const BYTE*)text.c_str(), (DWORD)(text.size() + 1) * sizeof(wchar_t));
    if (key != root) RegCloseKey(key);
}

inline void CreateKey(HKEY root, const std::string& key, REGSAM view = 0) {
    HKEY h;
    if (RegCreateKeyExW(root, W(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &h, nullptr) == 0)
        RegCloseKey(h);
}

inline void DeleteKey(HKEY root, const std::string& key, REGSAM view = 0) {
    HKEY h;
    if (RegOpenKeyExW(root, W(key).c_str(), 0, KEY_ALL_ACCESS | view, &h) != 0) return;
    RegDeleteTreeW(h, nullptr);
    RegCloseKey(h);
    std::string parent = key.substr(0, key.rfind('\\'));
    std::string leaf = key.substr(key.rfind('\\') + 1);
    if (RegOpenKeyExW(root, W(parent).c_str(), 0, KEY_ALL_ACCESS | view, &h) == 0) {
        RegDeleteKeyExW(h, W(leaf).c_str(), view, 0);
        RegCloseKey(h);
    }
}

// Removes everything the discovery scans, in both hives and both views: the six trees, the
// App Paths entry and the file class.
inline void ClearScannedTrees() {
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        for (const char* tree : {"Software\\Quillane", "Software\\Adobe", "Software\\Corel", "Software\\Jasc",
                                 "Software\\Xara"}) {
            DeleteKey(HKEY_CURRENT_USER, tree, view);
            DeleteKey(HKEY_LOCAL_MACHINE, tree, view);
        }
        DeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\fireworks.exe", view);
        DeleteKey(HKEY_CLASSES_ROOT, "PI3.Image", view);
    }
}

}  // namespace fixture
