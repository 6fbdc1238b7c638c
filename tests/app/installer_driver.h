// Drives the built installer from outside, as a user would: starts it, finds its dialog,
// reads its target list, clicks with the real pointer and reads the screen.
#pragma once

#include <windows.h>
#include <exdisp.h>
#include <shlobj.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace driver {

// Client-area pixels of a window, read from the screen (0x00BBGGRR each).
struct Capture {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

// A top-down 32-bit DIB of the size: pixels read back as 0x00RRGGBB words, row by row.
inline BITMAPINFO TopDown32(int width, int height) {
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = width;
    header.bmiHeader.biHeight = -height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    return header;
}

// Byte equality without printing whole modules on failure.
inline ::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual) {
    if (!expected.empty() && expected == actual) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected.size() << " bytes, got " << actual.size()
                                         << (expected.size() == actual.size() ? " (content differs)" : "");
}

// The pixels of a PNG art resource of a module (the set of a display scale: "PNG100",
// "PNG150", "PNG200"), decoded by the Windows Imaging Component.
inline Capture LoadArtPixels(HMODULE module, int id, const char* set = "PNG100") {
    Capture out;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), set);
    if (!found) return out;
    DWORD size = SizeofResource(module, found);
    BYTE* bytes = (BYTE*)LockResource(LoadResource(module, found));
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    UINT width = 0, height = 0;
    std::vector<DWORD> bgra;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory1, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                   (void**)&factory)) &&
        SUCCEEDED(factory->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromMemory(bytes, size)) &&
        SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&width, &height)) &&
        SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeCustom))) {
        bgra.resize((size_t)width * height);
        if (SUCCEEDED(converter->CopyPixels(nullptr, width * 4, width * height * 4, (BYTE*)bgra.data()))) {
            out.width = (int)width;
            out.height = (int)height;
            for (DWORD p : bgra) out.pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        }
    }
    for (IUnknown* object : {(IUnknown*)converter, (IUnknown*)frame, (IUnknown*)decoder, (IUnknown*)stream, (IUnknown*)factory})
        if (object) object->Release();
    return out;
}

inline std::string WinePath(const std::string& unixPath) {
    std::string out = "Z:" + unixPath;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

inline bool WaitUntil(DWORD timeoutMs, const std::function<bool()>& done) {
    DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(50);
    }
}

// Returns once the window's thread has answered a message sent to it (it is not busy in a
// handler), false when it did not answer within the time.
inline bool RoundTrip(HWND window, DWORD timeoutMs = 10000) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

// Whether the desktop's shell answers, now or within the time: its window list is registered
// with COM and finds the desktop, which is what an elevated setup opens a web page through.
// (A Wine session whose desktop came up before COM's service answered never registers it.)
inline bool DesktopShellAnswers(DWORD timeoutMs) {
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool answers = WaitUntil(timeoutMs, [] {
        IShellWindows* windows = nullptr;
        if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                    (void**)&windows)))
            return false;
        VARIANT location = {}, none = {};
        location.vt = VT_I4;
        location.lVal = CSIDL_DESKTOP;
        long window = 0;
        IDispatch* desktop = nullptr;
        bool found = windows->FindWindowSW(&location, &none, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                                           &desktop) == S_OK &&
                     desktop;
        if (desktop) desktop->Release();
        windows->Release();
        return found;
    });
    if (SUCCEEDED(com)) CoUninitialize();
    return answers;
}

// The visible dialog windows (class #32770) of a process.
inline std::vector<HWND> DialogsOf(DWORD pid) {
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search = {pid, {}};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = (Search*)param;
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            char cls[64] = "";
            GetClassNameA(hwnd, cls, sizeof cls);
            if (owner == s->pid && IsWindowVisible(hwnd) && std::string(cls) == "#32770")
                s->found.push_back(hwnd);
            return TRUE;
        },
        (LPARAM)&search);
    return search.found;
}

inline std::string WindowText(HWND hwnd) {
    wchar_t text[2048] = L"";
    SendMessageW(hwnd, WM_GETTEXT, 2048, (LPARAM)text);
    return fixture::U(text);
}

// A visible top-level window of the process, if any.
inline HWND VisibleWindowOf(DWORD pid) {
    struct Search {
        DWORD pid;
        HWND found;
    } search = {pid, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = (Search*)param;
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner == s->pid && IsWindowVisible(hwnd)) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        (LPARAM)&search);
    return search.found;
}

// One run of a program that must show no window, watched for one all the while: the first
// visible window seen ends the run (exit code 99), and so does the time running out (98).
struct SilentRun {
    long exitCode = -1;
    bool sawWindow = false;
    std::string windowText;
};

inline SilentRun RunWatched(const std::string& commandLine, DWORD timeoutMs) {
    SilentRun run;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::wstring command = fixture::W(commandLine);
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return run;
    CloseHandle(pi.hThread);
    DWORD start = GetTickCount();
    while (WaitForSingleObject(pi.hProcess, 5) == WAIT_TIMEOUT) {
        if (HWND window = VisibleWindowOf(pi.dwProcessId)) {
            run.sawWindow = true;
            run.windowText = WindowText(window);
            TerminateProcess(pi.hProcess, 99);
        }
        if (GetTickCount() - start > timeoutMs) TerminateProcess(pi.hProcess, 98);
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    run.exitCode = (long)code;
    return run;
}

// Whether a rectangle of the screen capture shows the bitmap exactly.
inline ::testing::AssertionResult Shows(const Capture& screen, int left, int top, const Capture& picture) {
    if (picture.pixels.empty()) return ::testing::AssertionFailure() << "no picture";
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (left + x >= screen.width || top + y >= screen.height ||
                screen.At(left + x, top + y) != picture.At(x, y))
                ++wrong;
    if (!wrong) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " of " << picture.width * picture.height
                                         << " pixels differ at (" << left << ", " << top << ")";
}

inline Capture Crop(const Capture& picture, int left, int top, int width, int height);

class Installer {
  public:
    ~Installer() { Kill(); }

    // Starts the executable (with the arguments, when given) and waits for its first dialog
    // to be up and painted (an emulated 32-bit program takes a minute or more). With
    // whileSuspended, the process is made suspended and that is called before it runs.
    bool Start(const std::string& exe, DWORD timeoutMs = 20000, const std::string& arguments = "",
               const std::function<void()>& whileSuspended = nullptr) {
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        std::wstring command = fixture::W("\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments));
        if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, whileSuspended ? CREATE_SUSPENDED : 0,
                            nullptr, nullptr, &si, &process_))
            return false;
        if (whileSuspended) {
            whileSuspended();
            ResumeThread(process_.hThread);
        }
        CloseHandle(process_.hThread);
        process_.hThread = nullptr;
        if (!WaitUntil(timeoutMs, [&] { return !DialogsOf(process_.dwProcessId).empty() || Exited(); }))
            return false;
        if (Exited()) return false;
        dialog = DialogsOf(process_.dwProcessId)[0];
        WaitForInputIdle(process_.hProcess, 5000);
        Settle();
        return true;
    }

    // Lets the dialog finish what it is doing (the skin waits 50 ms before each paint).
    void Settle() {
        WaitForInputIdle(process_.hProcess, 5000);
        Sleep(400);
    }

    DWORD pid() const { return process_.dwProcessId; }
    bool Exited() const {
        return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
    }

    // Exit code once the process ended within the time, else -1.
    long WaitExit(DWORD timeoutMs) {
        if (!process_.hProcess || WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return (long)code;
    }

    void Kill() {
        if (!process_.hProcess) return;
        if (!Exited()) {
            TerminateProcess(process_.hProcess, 1);
            WaitForSingleObject(process_.hProcess, 5000);
        }
        CloseHandle(process_.hProcess);
        process_.hProcess = nullptr;
    }

    HWND List() const { return GetDlgItem(dialog, 1033); }

    // The target list's items, read with the wide messages (the ANSI ones are not
    // marshalled across processes).
    std::vector<std::string> ListItems() const {
        std::vector<std::string> items;
        LRESULT count = SendMessageW(List(), CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t text[512] = L"";
            if (SendMessageW(List(), CB_GETLBTEXTLEN, i, 0) >= 512) continue;
            SendMessageW(List(), CB_GETLBTEXT, i, (LPARAM)text);
            items.push_back(fixture::U(text));
        }
        return items;
    }
    int Selection() const { return (int)SendMessageW(List(), CB_GETCURSEL, 0, 0); }

    // Picks a list item the way the list reports a user's choice to the dialog.
    void Choose(int position) {
        SendMessageW(List(), CB_SETCURSEL, position, 0);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(1033, CBN_SELCHANGE), (LPARAM)List());
        Settle();
    }

    // The list's place in the dialog's client area.
    RECT ListRect() const {
        RECT r;
        GetWindowRect(List(), &r);
        MapWindowPoints(nullptr, dialog, (POINT*)&r, 2);
        return r;
    }

    // A left click with the real pointer at a client point of the dialog.
    void Click(int x, int y) {
        POINT p = {x, y};
        ClientToScreen(dialog, &p);
        ClickScreen(p);
    }

    // A left click at the middle of any window, with the real pointer.
    void ClickWindow(HWND window) {
        RECT r;
        GetWindowRect(window, &r);
        ClickScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }

    void ClickScreen(POINT p) {
        // Two presses within the double-click time make the second a double click,
        // which the skin's buttons do not take as a press.
        DWORD since = GetTickCount() - lastClick_;
        if (since < GetDoubleClickTime() + 100) Sleep(GetDoubleClickTime() + 100 - since);
        MoveTo({p.x - 3, p.y});
        Sleep(60);
        MoveTo(p);
        Sleep(60);
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        Sleep(60);
        SendMouse(MOUSEEVENTF_LEFTUP);
        lastClick_ = GetTickCount();
        Settle();
    }

    // Returns once every input sent before it has been handled: the pointer goes onto the
    // web link, whose status text then shows, and off it again, which takes the text back.
    // Input is handled in order, and what it posts comes before later input.
    bool InputBarrier() {
        const int left = 20, top = 273, width = 200, height = 19;
        MovePointer(150, 150);
        Capture empty;
        WaitUntil(3000, [&] {
            empty = Crop(Screen(), left, top, width, height);
            Sleep(100);
            return Crop(Screen(), left, top, width, height).pixels == empty.pixels;
        });
        MovePointer(380, 26);
        if (!WaitUntil(5000, [&] { return Crop(Screen(), left, top, width, height).pixels != empty.pixels; }))
            return false;
        MovePointer(150, 150);
        return WaitUntil(5000, [&] { return Crop(Screen(), left, top, width, height).pixels == empty.pixels; });
    }

    // Moves the real pointer to a client point of the dialog.
    void MovePointer(int x, int y) {
        POINT p = {x, y};
        ClientToScreen(dialog, &p);
        MoveTo(p);
    }

    // The dialog's client area as it is on the screen.
    Capture Screen() const {
        Capture out;
        RECT client;
        GetClientRect(dialog, &client);
        POINT origin = {0, 0};
        ClientToScreen(dialog, &origin);
        out.width = client.right;
        out.height = client.bottom;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        BITMAPINFO header = TopDown32(out.width, out.height);
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(screen, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, dib);
        BitBlt(memory, 0, 0, out.width, out.height, screen, origin.x, origin.y, SRCCOPY);
        GdiFlush();
        out.pixels.resize((size_t)out.width * out.height);
        const DWORD* bgra = (const DWORD*)bits;
        for (size_t i = 0; i < out.pixels.size(); ++i)
            out.pixels[i] = RGB((bgra[i] >> 16) & 0xFF, (bgra[i] >> 8) & 0xFF, bgra[i] & 0xFF);
        SelectObject(memory, old);
        DeleteObject(dib);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return out;
    }

    // Whether the screen shows the picture at a client point, now or within the time
    // (a paint runs 50 ms after it is asked for, and a slow machine takes longer).
    ::testing::AssertionResult ScreenShows(int left,
                                           int top,
                                           const Capture& picture,
                                           DWORD timeoutMs = 3000) const {
        ::testing::AssertionResult last = ::testing::AssertionFailure();
        WaitUntil(timeoutMs, [&] {
            last = Shows(Screen(), left, top, picture);
            return (bool)last;
        });
        return last;
    }

    // Dialogs of the process other than the main one (message boxes, the folder picker).
    std::vector<HWND> OtherDialogs() const {
        std::vector<HWND> others;
        for (HWND h : DialogsOf(process_.dwProcessId))
            if (h != dialog) others.push_back(h);
        return others;
    }

    // The first other dialog once one is up (null when none came within the time).
    HWND WaitForOtherDialog(DWORD timeoutMs) const {
        HWND found = nullptr;
        WaitUntil(timeoutMs, [&] {
            auto others = OtherDialogs();
            found = others.empty() ? nullptr : others[0];
            return found != nullptr;
        });
        return found;
    }

    // Presses a button of another dialog with the pointer. Returns whether that dialog
    // was gone within five seconds: Wine without a window manager keeps a closed dialog
    // hidden for up to two seconds, waiting for the window manager to withdraw it, before
    // it destroys it.
    bool CloseOtherDialog(HWND other, int button) {
        ClickWindow(GetDlgItem(other, button));
        bool gone = WaitUntil(5000, [&] { return !IsWindow(other); });
        Settle();
        return gone;
    }

    HWND dialog = nullptr;

  private:
    static void MoveTo(POINT p) {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dx = MulDiv(p.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        in.mi.dy = MulDiv(p.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        SendInput(1, &in, sizeof in);
    }
    static void SendMouse(DWORD flags) {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dwFlags = flags;
        SendInput(1, &in, sizeof in);
    }

    PROCESS_INFORMATION process_ = {};
    DWORD lastClick_ = 0;
};

// The text of the first message box the installer shows besides its dialog, if any.
inline std::string MessageShown(const Installer& app) {
    std::vector<HWND> others = app.OtherDialogs();
    return others.empty() ? "" : WindowText(GetDlgItem(others[0], 0xFFFF));
}

// The install record and the Apps & features entry, in the 32-bit registry view where the
// release writes them.
const char kRecordKey[] = "Software\\" VENDOR_COMPANY "\\" PRODUCT_NAME " setup";
const char kEntryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" VENDOR_COMPANY " " PRODUCT_NAME;

// No install on record: record and entry gone.
inline void ForgetInstalls() {
    for (const char* key : {kRecordKey, kEntryKey}) fixture::DeleteKey(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY);
}

// A machine as an unattended test starts on: no editor's tree the discovery scans, no install
// on record, the test's folder gone and its log folder (root + "-log") there and empty.
inline void CleanMachine(const std::string& root) {
    fixture::ClearScannedTrees();
    fixture::RemoveTree(root);
    fixture::RemoveTree(root + "-log");
    fixture::MakeDirs(root + "-log");
    ForgetInstalls();
}

// The setup run with the arguments, watched for any window, for a minute at most.
inline SilentRun RunSetup(const std::string& arguments, const std::string& exe = INSTALLER_EXE) {
    return RunWatched("\"" + WinePath(exe) + "\" " + arguments, 60000);
}

// A test of a started installer that leaves the prefix as it found it: Clean before and
// after, the installer ended first.
class InstallerTest : public ::testing::Test {
  protected:
    void SetUp() override { Clean(); }
    void TearDown() override {
        app.Kill();
        Clean();
    }
    virtual void Clean() = 0;
    Installer app;
};

// A stand-in for the web browser for the length of a scope: the recorder program as the
// machine's https handler (Wine's HKEY_CLASSES_ROOT is the machine's classes only), writing
// who started it and the address to the record file; the handler before comes back after.
class BrowserStandIn {
  public:
    BrowserStandIn(const std::string& recorderExe, const std::string& record) {
        DWORD size = sizeof old_;
        had_ = RegGetValueA(HKEY_LOCAL_MACHINE, kKey, nullptr, RRF_RT_REG_SZ, nullptr, old_, &size) == 0;
        SetHandler("\"" + WinePath(recorderExe) + "\" \"" + record + "\" \"%1\"");
    }
    ~BrowserStandIn() {
        if (had_) {
            SetHandler(old_);
            return;
        }
        HKEY classes;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes", 0, KEY_ALL_ACCESS, &classes) == 0) {
            RegDeleteTreeA(classes, "https");
            RegCloseKey(classes);
        }
    }
    BrowserStandIn(const BrowserStandIn&) = delete;
    BrowserStandIn& operator=(const BrowserStandIn&) = delete;

  private:
    static constexpr const char* kKey = "Software\\Classes\\https\\shell\\open\\command";
    static void SetHandler(const std::string& command) {
        HKEY key;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)) return;
        RegSetValueExA(key, "", 0, REG_SZ, (const BYTE*)command.c_str(), (DWORD)command.size() + 1);
        RegCloseKey(key);
    }
    char old_[1024] = "";
    bool had_ = false;
};

// Real key strokes: each key pressed and released in turn.
inline void PressKeys(const std::vector<WORD>& keys) {
    for (WORD key : keys) {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wVk = in[1].ki.wVk = key;
        in[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof(INPUT));
        Sleep(30);
    }
}

// Real key strokes held together (Alt+F4): pressed in order, released in reverse.
inline void PressChord(const std::vector<WORD>& keys) {
    std::vector<INPUT> in;
    for (WORD key : keys) {
        INPUT down = {};
        down.type = INPUT_KEYBOARD;
        down.ki.wVk = key;
        in.push_back(down);
    }
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        INPUT up = {};
        up.type = INPUT_KEYBOARD;
        up.ki.wVk = *it;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        in.push_back(up);
    }
    SendInput((UINT)in.size(), in.data(), sizeof(INPUT));
}

// The part of a picture at (left, top) of the given size.
inline Capture Crop(const Capture& picture, int left, int top, int width, int height) {
    Capture out;
    out.width = width;
    out.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.pixels.push_back(picture.At(left + x, top + y));
    return out;
}

}  // namespace driver
