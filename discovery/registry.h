// Registry reads for the discovery: each call opens its key, reads once and closes it.
// Keys are opened in the view that the process-wide view flag selects.
#pragma once

#include <windows.h>

// Capacity of every name and data buffer handed to these functions.
constexpr int kRegText = 400;

// Process-wide registry state of the discovery.
struct RegistryState {
    int view64;       // non-zero: open keys in the 64-bit view
    int valueCursor;  // index of the value EnumRegValue reads next
};
extern RegistryState g_registry;

// Access mask for the view flag. The 32-bit build reads its own view unless the flag asks
// for the 64-bit one; the 64-bit build picks the 32-bit view explicitly when it is clear,
// so both builds read what the 32-bit installer reads on 64-bit Windows.
REGSAM RegistryAccessMask(int view64);

// Reads a REG_SZ value (empty name: the default value). Returns 0 or the failing status;
// data (kRegText) is the empty text when the value is of another type.
LONG ReadRegString(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, wchar_t* data);

// Reads the value at the value cursor and moves the cursor on; any failure but
// ERROR_MORE_DATA (a value too large to read, passed over) resets the cursor to 0. Returns
// 0 or the failing status (259 at the end).
LONG EnumRegValue(HKEY root, const wchar_t* keyPath, wchar_t* name, wchar_t* data);

// Reads the name of the subkey at index. Returns 0 or the failing status.
LONG EnumRegSubkey(HKEY root, const wchar_t* keyPath, wchar_t* name, DWORD index);

// The same two reads on a key that is open already (a walk that holds its keys): the
// value at index, with the data's terminator handled as above, and the subkey at index.
LONG ReadValueAt(HKEY key, DWORD index, wchar_t* name, wchar_t* data);
LONG ReadSubkeyAt(HKEY key, DWORD index, wchar_t* name);
