// A real top-level window with one skin window attached, for the toolkit tests.
#pragma once

#include <string>
#include <vector>

#include "skin/element.h"
#include "skin_support.h"

// Records what the skin window asks of it.
class ProbeElement : public JElement {
public:
    // The element's constructor only stores the probe arguments; consume is the value every
    // HandleMouse call returns.
    ProbeElement(JCanvas* canvas, const wchar_t* hover, std::vector<std::string>* log, const char* name, int consume)
        : JElement(canvas, hover), log(log), name(name), consume(consume) {}
    // Logs "name:number" with the message in decimal (WM_MOUSEMOVE as 512) and returns consume,
    // whose non-zero value ends dispatch in the tests.
    int HandleMouse(HWND, UINT message, WPARAM, LPARAM) override {
        if (log) log->push_back(name + ":" + std::to_string(message));
        return consume;
    }
    // Counts each paint even with no log, so tests without a log can still check paints.
    void Paint(HDC) override {
        ++paints;
        if (log) log->push_back(name + ":paint");
    }
    std::vector<std::string>* log;
    std::string name;
    int consume;
    int paints = 0;
};

class SkinHost : public ::testing::Test {
protected:
    // The shared popup has no frame, so its client area is exactly 320 x 240.
    static constexpr int kWidth = 320, kHeight = 240;
    // One window serves the whole suite: mapping a window under Xvfb without a window
    // manager takes Wine about two seconds.
    static void SetUpTestSuite() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VellucentSkinTest";
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClassA(&wc);
        // WS_POPUP gives no caption or border, which is what the client-rectangle checks rely on.
        shared = CreateWindowExA(0, "VellucentSkinTest", "", WS_POPUP | WS_VISIBLE, 40, 30, kWidth, kHeight, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    static void TearDownTestSuite() {
        // Pump after destroying drains the messages the destruction queued.
        DestroyWindow(shared);
        shared = nullptr;
        Pump();
    }
    void SetUp() override {
        // The cache reset and zeroed canvas give each test empty reference counts and no state
        // from the previous test.
        g_bitmapCache.Reset();
        canvas = {};
        hwnd = shared;
        ASSERT_NE(nullptr, hwnd);
        // current is set before the skin window exists so that Proc and Pump already route to this
        // test during Attach and the first Pump.
        current = this;
        window = new JWindow(&canvas, GetModuleHandleA(nullptr));
        RECT status = {10, 200, 300, 220};
        window->Attach(hwnd, kPatternId, 120, &status);
        Pump();
    }
    void TearDown() override {
        // The skin window is deleted before pumping; TakeCommands then throws away leftover
        // commands, and current is cleared last so that Pump can still record them.
        delete window;
        window = nullptr;
        Pump();
        TakeCommands();
        current = nullptr;
    }
    static void Pump() {
        MSG msg;
        // WM_SKINCOMMAND is recorded into the running test's commands instead of being dispatched;
        // every other message is dispatched, so WM_PAINT reaches Proc.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_SKINCOMMAND) {
                if (current) current->commands.push_back((int)msg.wParam);
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Commands posted so far, taken from the queue with PeekMessage.
    std::vector<int> TakeCommands() {
        std::vector<int> out;
        MSG msg;
        while (PeekMessageA(&msg, hwnd, WM_SKINCOMMAND, WM_SKINCOMMAND, PM_REMOVE)) out.push_back((int)msg.wParam);
        for (int c : commands) out.push_back(c);
        commands.clear();
        return out;
    }
    int Mouse(UINT message, int x, int y, WPARAM keys = 0) {
        // MAKELPARAM puts x in the low and y in the high word: (3, 3) gives 0x00030003.
        return window->DispatchMouse(hwnd, message, keys, MAKELPARAM(x, y));
    }
    void PaintNow() {
        // UpdateWindow sends WM_PAINT straight to Proc, so the paint has finished when this
        // returns.
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
    }
    COLORREF WindowPixel(int x, int y) {
        HDC dc = GetDC(hwnd);
        COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
        ReleaseDC(hwnd, dc);
        return c;
    }
    // Reads the back buffer, not the screen; the status tests check drawing there.
    COLORREF BackPixel(int x, int y) { return GetPixel(canvas.backDC, x, y) & 0xFFFFFF; }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        // Only the running test's own window is painted through the skin, in the order PaintBegin,
        // PaintAll, optional text, PaintEnd; other windows fall to DefWindowProcA.
        if (message == WM_PAINT && current && current->window && current->hwnd == hwnd) {
            current->window->PaintBegin();
            current->window->PaintAll();
            if (!current->paintText.empty()) current->window->PaintText(current->paintText.c_str(), 5, 5);
            current->window->PaintEnd();
            return 0;
        }
        // Returning 1 reports the background as erased, so nothing is wiped before the skin
        // paints.
        if (message == WM_ERASEBKGND) return 1;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    static SkinHost* current;
    static HWND shared;
    JCanvas canvas;
    JWindow* window = nullptr;
    HWND hwnd = nullptr;
    std::vector<int> commands;
    // Left empty, Proc draws no text in the paint cycle.
    std::wstring paintText;
};
