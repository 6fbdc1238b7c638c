#include "discovery/registry.h"

RegistryState g_registry = {0, 0};

namespace {
constexpr DWORD kNameChars = 256;
constexpr DWORD kDataBytes = 256;

// The registry does not promise a terminator for REG_SZ data; the buffers are larger
// than the data size passed, so one always fits after the bytes read.
void TerminateText(char* data, DWORD type, DWORD size) {
    if (type != REG_SZ) size = 0;
    data[size < kDataBytes ? size : kDataBytes] = 0;
}
}  // namespace

REGSAM RegistryAccessMask(int view64) {
#ifdef _WIN64
    return KEY_READ | (view64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY);
#else
    return view64 ? (KEY_READ | KEY_WOW64_64KEY) : KEY_READ;
#endif
}

LONG ReadRegString(HKEY root, const char* keyPath, const char* valueName, char* data) {
    HKEY key;
    LONG status = RegOpenKeyExA(root, keyPath, 0, RegistryAccessMask(g_registry.view64), &key);
    if (status != ERROR_SUCCESS) return status;
    DWORD type = REG_SZ, size = kDataBytes;
    status = RegQueryValueExA(key, valueName, nullptr, &type, (BYTE*)data, &size);
    if (status == ERROR_SUCCESS) TerminateText(data, type, size);
    RegCloseKey(key);
    return status;
}

LONG ReadValueAt(HKEY key, DWORD index, char* name, char* data) {
    DWORD type = REG_SZ, nameSize = kNameChars, size = kDataBytes;
    LONG status = RegEnumValueA(key, index, name, &nameSize, nullptr, &type, (BYTE*)data, &size);
    if (status == ERROR_SUCCESS) TerminateText(data, type, size);
    return status;
}

LONG ReadSubkeyAt(HKEY key, DWORD index, char* name) {
    DWORD nameSize = kNameChars;
    return RegEnumKeyExA(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
}

LONG EnumRegValue(HKEY root, const char* keyPath, char* name, char* data) {
    HKEY key;
    LONG status = RegOpenKeyExA(root, keyPath, 0, RegistryAccessMask(g_registry.view64), &key);
    if (status != ERROR_SUCCESS) {
        g_registry.valueCursor = 0;
        return status;
    }
    status = ReadValueAt(key, g_registry.valueCursor, name, data);
    g_registry.valueCursor++;
    RegCloseKey(key);
    // A value too large to read is passed over; the cursor goes on to the next one.
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) g_registry.valueCursor = 0;
    return status;
}

LONG EnumRegSubkey(HKEY root, const char* keyPath, char* name, DWORD index) {
    HKEY key;
    LONG status = RegOpenKeyExA(root, keyPath, 0, RegistryAccessMask(g_registry.view64), &key);
    if (status != ERROR_SUCCESS) return status;
    status = ReadSubkeyAt(key, index, name);
    RegCloseKey(key);
    return status;
}
