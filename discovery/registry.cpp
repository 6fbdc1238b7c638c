/*
 * Wrappers that read one value or subkey name from a key opened in the view that g_registry.view64
 * selects, or from a key the caller holds open, and terminate the text data read. EnumRegValue
 * keeps its position in g_registry.valueCursor between calls, so a caller walks a key's values by
 * calling it until it fails with something other than ERROR_MORE_DATA, which leaves the cursor at
 * 0.
 */
#include "discovery/registry.h"

// Starts with the view flag clear and the value cursor at the first value.
RegistryState g_registry = {0, 0};

namespace {
constexpr DWORD kNameChars = 256;
constexpr DWORD kDataChars = 256;
// Sizes passed to the registry are 256 characters (512 bytes), below the 400-character buffers;
// larger data gives ERROR_MORE_DATA.
constexpr DWORD kDataBytes = kDataChars * sizeof(wchar_t);

// The registry does not promise a terminator for REG_SZ data; the buffers are larger
// than the data size passed, so one always fits after the characters read.
void TerminateText(wchar_t* data, DWORD type, DWORD size) {
    // A size of 20 bytes is 10 characters, so data[10] is cleared; any other type yields the empty
    // text, even though its bytes were read.
    DWORD chars = type == REG_SZ ? size / sizeof(wchar_t) : 0;
    data[chars < kDataChars ? chars : kDataChars] = 0;
}
}  // namespace

REGSAM RegistryAccessMask(int view64) {
#ifdef _WIN64
    return KEY_READ | (view64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY);
#else
    return view64 ? (KEY_READ | KEY_WOW64_64KEY) : KEY_READ;
#endif
}

LONG ReadRegString(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, wchar_t* data) {
    HKEY key;
    LONG status = RegOpenKeyExW(root, keyPath, 0, RegistryAccessMask(g_registry.view64), &key);
    if (status != ERROR_SUCCESS) return status;
    DWORD type = REG_SZ, size = kDataBytes;
    status = RegQueryValueExW(key, valueName, nullptr, &type, (BYTE*)data, &size);
    if (status == ERROR_SUCCESS) TerminateText(data, type, size);
    RegCloseKey(key);
    return status;
}

LONG ReadValueAt(HKEY key, DWORD index, wchar_t* name, wchar_t* data) {
    DWORD type = REG_SZ, nameSize = kNameChars, size = kDataBytes;
    LONG status = RegEnumValueW(key, index, name, &nameSize, nullptr, &type, (BYTE*)data, &size);
    if (status == ERROR_SUCCESS) TerminateText(data, type, size);
    return status;
}

LONG ReadSubkeyAt(HKEY key, DWORD index, wchar_t* name) {
    DWORD nameSize = kNameChars;
    return RegEnumKeyExW(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
}

LONG EnumRegValue(HKEY root, const wchar_t* keyPath, wchar_t* name, wchar_t* data) {
    HKEY key;
    LONG status = RegOpenKeyExW(root, keyPath, 0, RegistryAccessMask(g_registry.view64), &key);
    if (status != ERROR_SUCCESS) {
        // A key that cannot be opened also resets the cursor, so the next walk starts at its first
        // value.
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

// Unlike EnumRegValue, the caller supplies the index, so no state is kept between calls.
LONG EnumRegSubkey(HKEY root, const wchar_t* keyPath, wchar_t* name, DWORD index) {
    HKEY key;
    LONG status = RegOpenKeyExW(root, keyPath, 0, RegistryAccessMask(g_registry.view64), &key);
    if (status != ERROR_SUCCESS) return status;
    status = ReadSubkeyAt(key, index, name);
    RegCloseKey(key);
    return status;
}
