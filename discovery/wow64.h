// Whether the program runs on 64-bit Windows.
#pragma once

// 32-bit build: asks kernel32's IsWow64Process afresh on every call (false when the export
// is missing). 64-bit build: the process itself proves the system is 64-bit, so true.
bool IsWow64();
