// The installer's dialog in the test process, from the installer's own template and art, set
// up as the setup sets it up; and its accessible object.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include "dialog/dialog_state.h"
#include "dialog/main_dialog.h"
#include "installer_driver.h"
#include "skin/bitmap_cache.h"
#include "skin/skin_window.h"

namespace driver {

// mingw's oleacc import library resolves IID_IAccessible to a jump stub: the GUID itself.
const IID kIAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

class InProcessDialog {
  public:
    // Made from the built installer's resources; window is null when it could not be.
    InProcessDialog() {
        art_ = LoadLibraryExA(WinePath(INSTALLER_EXE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!art_) return;
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        g_bitmapCache.Reset();
        g_dialog.canvas = {};
        g_dialog.instance = art_;
        g_dialog.layout.Reset();
        g_dialog.skin = new JWindow(&g_dialog.canvas, art_);
        window = CreateDialogParamW(art_, L"main", nullptr, MainDialogProc, 0);
    }
    ~InProcessDialog() {
        Destroy();
        g_bitmapCache.Reset();
        if (art_) FreeLibrary(art_);
    }
    InProcessDialog(const InProcessDialog&) = delete;
    InProcessDialog& operator=(const InProcessDialog&) = delete;

    // The dialog's accessible object, as a screen reader takes it (the caller releases it).
    IAccessible* Accessible() const {
        IAccessible* object = nullptr;
        LRESULT answer = SendMessageW(window, WM_GETOBJECT, 0, OBJID_CLIENT);
        if (!answer || ObjectFromLresult(answer, kIAccessible, 0, (void**)&object) != S_OK) return nullptr;
        return object;
    }

    // The dialog gone, and with it its skin and elements.
    void Destroy() {
        if (window) DestroyWindow(window);
        window = nullptr;
        delete g_dialog.skin;
        g_dialog.skin = nullptr;
        for (JElement*& e : g_dialog.elements) e = nullptr;
    }

    // The module holding the installer's resources.
    HMODULE art() const { return art_; }

    HWND window = nullptr;

  private:
    HMODULE art_ = nullptr;
};

}  // namespace driver
