/* Sample plug-in module shipped as the installer's payload until a vendor supplies the
   real builds (PAYLOAD_32 / PAYLOAD_64). It answers every host request with "not
   supported" and touches nothing. */
#include <windows.h>

#define SAMPLE_NOT_SUPPORTED (-1)

__declspec(dllexport) void PluginMain(short selector, void* record, INT_PTR* data, short* result) {
    (void)selector;
    (void)record;
    (void)data;
    if (result) *result = SAMPLE_NOT_SUPPORTED;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
