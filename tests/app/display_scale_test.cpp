// The dialog at display scales above 100 %: its size, the list's slot, clicks at the scaled
// places, the 200 % art on the screen, and a change of DPI while it shows: places and sizes
// follow it, what the user chose stays.
//
// The DisplayScale tests run under tests/app/display_scale_test.sh, which sets the prefix's
// DPI (HKCU\Control Panel\Desktop LogPixels) before its server starts and tells the DPI in
// VELLUCENT_DPI, the DisplayScaleAt200 ones at 192 DPI only; the CTest run of app_tests
// leaves them out. DisplayScaleChange runs there.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dialog/art.h"
#include "dialog/dialog_state.h"
#include "dialog/display_scale.h"
#include "dialog/skin_focus.h"
#include "in_process_dialog.h"
#include "installer_driver.h"
#include "skin/anchor.h"
#include "skin/bitmap_cache.h"
#include "skin/button.h"
#include "skin/skin_window.h"
#include "support/fixtures.h"

namespace {

using driver::Capture;
using driver::Installer;

const std::string kRoot = "C:\\E2E-Scale";
const std::string kEditor = kRoot + "\\Editor\\Plug-Ins";
const std::string kOther = kRoot + "\\Other\\Plug-Ins";
const POINT kInstallAt = {375 + 30, 271 + 9};  // the middle of INSTALL at 100 %

int Scale(int value, int dpi) { return MulDiv(value, dpi, 96); }

// The standard deviation of the 4-neighbour Laplacian of a picture's grey levels: how much
// fine detail (sharp edges) it holds.
double LaplacianSpread(const Capture& picture) {
    auto grey = [&](int x, int y) {
        COLORREF p = picture.pixels[(size_t)y * picture.width + x];
        return 0.299 * GetRValue(p) + 0.587 * GetGValue(p) + 0.114 * GetBValue(p);
    };
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = 1; y + 1 < picture.height; ++y)
        for (int x = 1; x + 1 < picture.width; ++x) {
            double v = 4 * grey(x, y) - grey(x - 1, y) - grey(x + 1, y) - grey(x, y - 1) - grey(x, y + 1);
            sum += v;
            squares += v * v;
            ++n;
        }
    double mean = sum / n;
    return std::sqrt(squares / n - mean * mean);
}

// Every pixel of the picture doubled in both directions: what stretching the 100 % art gives.
Capture Doubled(const Capture& picture) {
    Capture out;
    out.width = picture.width * 2;
    out.height = picture.height * 2;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.pixels.push_back(picture.pixels[(size_t)(y / 2) * picture.width + x / 2]);
    return out;
}

class DisplayScale : public driver::InstallerTest {
  protected:
    void SetUp() override {
        char text[16] = "";
        ASSERT_TRUE(GetEnvironmentVariableA("VELLUCENT_DPI", text, sizeof text))
            << "run by tests/app/display_scale_test.sh, which sets the prefix's DPI";
        dpi = atoi(text);
        driver::InstallerTest::SetUp();
        ASSERT_TRUE(fixture::MakeDirs(kEditor));
        ASSERT_TRUE(fixture::MakeDirs(kOther));
        fixture::SetString(HKEY_CURRENT_USER, "Software\\Quillane\\Scale", "PluginFolder1", kEditor);
        fixture::SetString(HKEY_CURRENT_USER, "Software\\Quillane\\Scale", "PluginFolder2", kOther);
    }
    void Clean() override {
        fixture::DeleteKey(HKEY_CURRENT_USER, "Software\\Quillane\\Scale");
        fixture::RemoveTree(kRoot);
        driver::ForgetInstalls();
    }
    void Launch() { ASSERT_TRUE(app.Start(driver::WinePath(INSTALLER_EXE))) << "the dialog did not come up"; }
    int S(int value) const { return Scale(value, dpi); }
    int dpi = 96;
};

TEST_F(DisplayScale, TheDialogIsTheScaledBackgroundAndTheListFillsItsScaledSlot) {
    Launch();
    RECT client;
    ASSERT_TRUE(GetClientRect(app.dialog, &client));
    EXPECT_EQ(S(500), client.right);
    EXPECT_EQ(S(292), client.bottom);
    RECT list = app.ListRect();
    EXPECT_EQ(S(16), list.left);
    EXPECT_EQ(S(232), list.top);
    EXPECT_EQ(S(16) + S(469), list.right);
    EXPECT_EQ(S(232) + S(21), list.bottom);
    EXPECT_LE(list.bottom, S(262)) << "the list runs into the strip below it";
}

TEST_F(DisplayScale, ARealClickAtTheScaledInstallInstalls) {
    Launch();
    app.Click(S(kInstallAt.x), S(kInstallAt.y));
    ASSERT_TRUE(driver::WaitUntil(10000, [&] { return app.ListRect().top >= 1000; })) << "not finished";
    EXPECT_EQ((std::vector<std::string>{"Vellucent2(X64).8bf", "Vellucent2.8bf"}),
              fixture::NamesIn(kEditor + "\\Quillane\\"));
    app.MovePointer(150, 150);  // off INSTALL's place, where the next test's dialog comes up
}

TEST_F(DisplayScale, TheListOpensAndChoosesAtItsScaledPlace) {
    Launch();
    RECT field = app.ListRect();
    app.Click((field.left + field.right) / 2, (field.top + field.bottom) / 2);
    ASSERT_TRUE(driver::WaitUntil(5000, [&] { return SendMessageW(app.List(), CB_GETDROPPEDSTATE, 0, 0) != 0; }))
        << "the list did not open";
    // The second item, in the dropped list right below the field.
    int item = (int)SendMessageW(app.List(), CB_GETITEMHEIGHT, 0, 0);
    ASSERT_GT(item, 0);
    app.Click((field.left + field.right) / 2, field.bottom + item + item / 2 + 1);
    EXPECT_EQ(1, app.Selection());
    EXPECT_EQ(kOther + "\\Quillane\\", app.ListItems()[1]);
}

// At 200 %, which the script runs these in alone.
class DisplayScaleAt200 : public DisplayScale {
  protected:
    void SetUp() override {
        DisplayScale::SetUp();
        ASSERT_EQ(192, dpi) << "run by tests/app/display_scale_test.sh at 192 DPI only";
    }
};

// At 200 % the screen shows the art drawn for 200 %: not the 100 % picture stretched.
TEST_F(DisplayScaleAt200, TheScreenShowsTheArtDrawnForIt) {
    HMODULE exe = LoadLibraryExA(driver::WinePath(INSTALLER_EXE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, exe);
    Capture background200 = driver::LoadArtPixels(exe, 222, "PNG200");
    Capture install200 = driver::LoadArtPixels(exe, 219, "PNG200");
    Capture background100 = driver::LoadArtPixels(exe, 222, "PNG100");
    FreeLibrary(exe);
    Launch();
    // The photo in its frame, and the title, where nothing is drawn over the background.
    EXPECT_TRUE(app.ScreenShows(8, 8, driver::Crop(background200, 8, 8, 460, 400)));
    const int left = 500, top = 80, width = 320, height = 100;
    EXPECT_TRUE(app.ScreenShows(left, top, driver::Crop(background200, left, top, width, height)));
    EXPECT_TRUE(app.ScreenShows(S(375), S(271), install200));
    // The title's letters as sharp as the art drawn for 200 %, not a stretched 100 % picture.
    Capture shown = driver::Crop(app.Screen(), left, top, width, height);
    Capture stretched = driver::Crop(Doubled(background100), left, top, width, height);
    EXPECT_FALSE(shown.pixels == stretched.pixels) << "the 100 % art doubled";
    EXPECT_GE(LaplacianSpread(shown), 0.8 * LaplacianSpread(stretched)) << "blurred";
}

// The reduction between two art sets: each output pixel the mean of the source pixels it
// covers, by their share; white is the key and never blended into a colour.
TEST(ArtReduction, AveragesByShareAndKeepsTheKeyApart) {
    const DWORD W = 0xFFFFFF, A = 0x204060, B = 0x406080;
    struct Case {
        const char* what;
        std::vector<DWORD> source;
        int sourceWidth, sourceHeight, width, height;
        std::vector<DWORD> expected;
    } cases[] = {
        {"the same size: every pixel as it is", {A, W, B, A}, 2, 2, 2, 2, {A, W, B, A}},
        {"two by two into one: the mean", {A, B, B, A}, 2, 2, 1, 1, {0x305070}},
        // Three columns into two: the middle one half in each; white in the middle stays out
        // of both, white on the left is more than half of the first output pixel.
        {"a key in the middle is not blended in", {A, W, B}, 3, 1, 2, 1, {A, B}},
        {"a key over half of the pixel is the key", {W, W, A, B}, 4, 1, 2, 1, {W, 0x305070}},
        // 150 % down to 125 %: six into five, shares of 1/5.
        {"shares of a sixth", {A, A, A, B, B, B}, 6, 1, 5, 1, {A, A, 0x305070, B, B}},
        {"never white by rounding", {0xFEFEFE, W, 0xFEFEFE, 0xFEFEFE}, 2, 2, 1, 1, {0xFEFEFE}},
    };
    for (const Case& c : cases) {
        std::vector<DWORD> out((size_t)c.width * c.height, 0x123456);
        ResizePicture(c.source.data(), c.sourceWidth, c.sourceHeight, out.data(), c.width, c.height);
        EXPECT_EQ(c.expected, out) << c.what;
    }
    EXPECT_EQ(100, ArtSetFor(96));
    EXPECT_EQ(150, ArtSetFor(120));
    EXPECT_EQ(150, ArtSetFor(144));
    EXPECT_EQ(200, ArtSetFor(168));
    EXPECT_EQ(200, ArtSetFor(192));
}

// The dialog in this process, from the installer's own template and art, told that its DPI
// changed as a move to another monitor tells it: window, art, fonts, elements, list and
// accessible places all follow.
TEST(DisplayScaleChange, WindowArtFontsElementsAndAccessiblePlacesFollowTheDpi) {
    driver::InProcessDialog made;
    HWND dialog = made.window;
    ASSERT_NE(nullptr, dialog);
    ASSERT_EQ(96, g_dialog.canvas.dpi) << "the test prefix runs at 96 DPI";
    IAccessible* object = made.Accessible();
    ASSERT_NE(nullptr, object);
    HMODULE art = made.art();
    for (int dpi : {144, 192, 96}) {
        SCOPED_TRACE(dpi);
        SIZE asked = {0, 0};
        EXPECT_TRUE(SendMessageW(dialog, WM_GETDPISCALEDSIZE, dpi, (LPARAM)&asked));
        EXPECT_EQ(Scale(500, dpi), asked.cx);
        EXPECT_EQ(Scale(292, dpi), asked.cy);
        RECT suggested = {40, 30, 40 + asked.cx, 30 + asked.cy};
        SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), (LPARAM)&suggested);
        RECT window, client;
        GetWindowRect(dialog, &window);
        GetClientRect(dialog, &client);
        EXPECT_EQ(suggested.left, window.left);
        EXPECT_EQ(suggested.top, window.top);
        EXPECT_EQ(Scale(500, dpi), client.right);
        EXPECT_EQ(Scale(292, dpi), client.bottom);
        // The art of the set drawn for the scale, as it is.
        const char* set = dpi == 96 ? "PNG100" : dpi == 144 ? "PNG150" : "PNG200";
        Capture expected = driver::LoadArtPixels(art, 222, set);
        JBitmap* background = g_dialog.canvas.background;
        ASSERT_NE(nullptr, background);
        EXPECT_EQ(expected.width, background->width);
        EXPECT_EQ(expected.height, background->height);
        int same = 0;
        for (int i = 0; i < 50; ++i) {
            int x = (i * 37) % expected.width, y = (i * 53) % expected.height;
            same += (GetPixel(background->memDC, x, y) & 0xFFFFFF) == expected.pixels[(size_t)y * expected.width + x];
        }
        EXPECT_EQ(50, same);
        // Fonts for the DPI.
        LOGFONTW font = {};
        GetObjectW(g_skin.normalFont, sizeof font, &font);
        EXPECT_EQ(Scale(13, dpi), font.lfHeight);
        GetObjectW(g_skin.linkFont, sizeof font, &font);
        EXPECT_EQ(Scale(13, dpi), font.lfHeight);
        // INSTALL at its scaled place, its picture of the scaled size.
        auto* install = static_cast<JButton*>(g_dialog.elements[kSlotInstall]);
        ASSERT_NE(nullptr, install);
        EXPECT_EQ(Scale(375, dpi), install->rect.left);
        EXPECT_EQ(Scale(271, dpi), install->rect.top);
        EXPECT_EQ(Scale(60, dpi), install->normalImage->width);
        // The accessible object tells the same place on the screen.
        VARIANT id;
        id.vt = VT_I4;
        id.lVal = 4;  // INSTALL
        long x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(S_OK, object->accLocation(&x, &y, &w, &h, id));
        POINT origin = {0, 0};
        ClientToScreen(dialog, &origin);
        EXPECT_EQ(origin.x + install->rect.left, x);
        EXPECT_EQ(origin.y + install->rect.top, y);
        EXPECT_EQ(install->rect.right - install->rect.left, w);
        // The list in its scaled slot.
        RECT list;
        GetWindowRect(GetDlgItem(dialog, kTargetList), &list);
        EXPECT_EQ(origin.y + Scale(232, dpi), list.top);
        EXPECT_EQ(Scale(21, dpi), list.bottom - list.top);
    }
    object->Release();
}

// What the user has made of the dialog: each element's state as a screen reader reads it,
// each element's own flags, the list's selection and where the keyboard focus is.
struct DialogStates {
    std::vector<long> accessible;  // the state bits of children 1 to 11
    std::vector<int> elements;     // per slot: visible, active, value
    int selection = -1;
    std::string selected;
    int skinFocus = kItemNone;
    HWND focus = nullptr;
};

DialogStates ReadStates(HWND dialog, IAccessible* object) {
    DialogStates states;
    for (long id = 1; id <= 11; ++id) {
        VARIANT child, state;
        child.vt = VT_I4;
        child.lVal = id;
        VariantInit(&state);
        states.accessible.push_back(object->get_accState(child, &state) == S_OK ? state.lVal : -1);
    }
    for (JElement* e : g_dialog.elements) {
        states.elements.push_back(e ? e->visible : -1);
        states.elements.push_back(e ? e->active : -1);
        states.elements.push_back(e ? e->GetValue() : -1);
    }
    HWND list = GetDlgItem(dialog, kTargetList);
    states.selection = (int)SendMessageW(list, CB_GETCURSEL, 0, 0);
    states.selected = driver::WindowText(list);
    states.skinFocus = SkinFocus(dialog);
    states.focus = GetFocus();
    return states;
}

// Handles what the dialog posted to itself: once the queue is empty, it is all done.
void HandlePosted() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Moved to a monitor of another scale, the dialog keeps every state the user gave it: the
// component unchecked (INSTALL hidden with it), another folder selected, the link visited,
// the keyboard focus on any element; through 150 %, 200 % and back to 100 %.
TEST(DisplayScaleChange, EveryElementKeepsItsStateThroughAChange) {
    const std::string root = "C:\\E2E-ScaleStates";
    const std::string key = "Software\\Quillane\\ScaleStates";
    // Gone again however the test ends; the discovery leaves the last folder it probed current.
    struct Seeded {
        std::string root, key;
        ~Seeded() {
            SetCurrentDirectoryA("C:\\");
            fixture::DeleteKey(HKEY_CURRENT_USER, key);
            fixture::RemoveTree(root);
        }
    } seeded{root, key};
    fixture::RemoveTree(root);
    for (const char* folder : {"One", "Two"}) {
        ASSERT_TRUE(fixture::MakeDirs(root + "\\" + folder + "\\Plug-Ins"));
        fixture::SetString(HKEY_CURRENT_USER, key, std::string("PluginFolder") + folder,
                           root + "\\" + folder + "\\Plug-Ins");
    }
    const struct {
        const char* what;
        bool uncheck;
        int select;  // -1: as the dialog selected
        bool visited;
        int focus;
    } cases[] = {
        {"as it comes up", false, -1, false, kItemNone},
        {"unchecked, the focus on the checkbox", true, -1, false, kItemCheckbox},
        {"the second folder, the focus on the list", false, 1, false, kItemList},
        {"unchecked, the second folder, the focus on CANCEL", true, 1, false, kItemCancel},
        {"the link visited and focused", false, -1, true, kItemLink},
        {"the focus on INSTALL", false, 1, false, kItemInstall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver::InProcessDialog made;
        HWND dialog = made.window;
        ASSERT_NE(nullptr, dialog);
        ASSERT_EQ(96, g_dialog.canvas.dpi) << "the test prefix runs at 96 DPI";
        HandlePosted();
        IAccessible* object = made.Accessible();
        ASSERT_NE(nullptr, object);
        HWND list = GetDlgItem(dialog, kTargetList);
        ASSERT_GE(SendMessageW(list, CB_GETCOUNT, 0, 0), 3) << "two folders and the browse entry";
        VARIANT checkbox;
        checkbox.vt = VT_I4;
        checkbox.lVal = kItemCheckbox;
        if (c.uncheck) EXPECT_EQ(S_OK, object->accDoDefaultAction(checkbox));
        if (c.select >= 0) {
            SendMessageW(list, CB_SETCURSEL, c.select, 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kTargetList, CBN_SELCHANGE), (LPARAM)list);
        }
        // Opening the link leaves it visited.
        if (c.visited) static_cast<JAncor*>(g_dialog.elements[kSlotAnchor])->visited = 1;
        // Tab, as the dialog manager hands it on, until the focus is where the case wants it.
        for (int tab = 0; tab < 8 && SkinFocus(dialog) != c.focus; ++tab)
            SendMessageW(dialog, WM_NEXTDLGCTL, 0, FALSE);
        HandlePosted();
        const DialogStates before = ReadStates(dialog, object);
        // The case is what it says.
        ASSERT_EQ(c.focus, before.skinFocus);
        ASSERT_EQ(c.uncheck, (before.accessible[kItemCheckbox - 1] & STATE_SYSTEM_CHECKED) == 0);
        ASSERT_EQ(c.uncheck, (before.accessible[kItemInstall - 1] & STATE_SYSTEM_INVISIBLE) != 0);
        ASSERT_EQ(c.visited, (before.accessible[kItemLink - 1] & STATE_SYSTEM_TRAVERSED) != 0);
        if (c.select >= 0) ASSERT_EQ(c.select, before.selection);
        ASSERT_FALSE(before.selected.empty());
        for (int dpi : {144, 192, 96}) {
            SCOPED_TRACE(dpi);
            SIZE asked = {0, 0};
            SendMessageW(dialog, WM_GETDPISCALEDSIZE, dpi, (LPARAM)&asked);
            RECT suggested = {40, 30, 40 + asked.cx, 30 + asked.cy};
            SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), (LPARAM)&suggested);
            HandlePosted();
            ASSERT_EQ(dpi, g_dialog.canvas.dpi);
            const DialogStates after = ReadStates(dialog, object);
            EXPECT_EQ(before.accessible, after.accessible);
            EXPECT_EQ(before.elements, after.elements);
            EXPECT_EQ(before.selection, after.selection);
            EXPECT_EQ(before.selected, after.selected);
            EXPECT_EQ(before.skinFocus, after.skinFocus);
            EXPECT_EQ(before.focus, after.focus);
        }
        object->Release();
    }
}

}  // namespace
namespace {

// Back at 96 DPI after another scale, the list's selection field is as tall as the
// template made it, not as the other scale set it.
TEST(DisplayScaleChange, BackAt96TheListFieldIsTheTemplates) {
    driver::InProcessDialog made;
    HWND list = GetDlgItem(made.window, kTargetList);
    auto heights = [&] {
        RECT r;
        GetWindowRect(list, &r);
        return std::make_pair((int)SendMessageW(list, CB_GETITEMHEIGHT, (WPARAM)-1, 0), (int)(r.bottom - r.top));
    };
    const auto atStart = heights();
    EXPECT_EQ(21, atStart.second);
    for (int dpi : {144, 96, 192, 96}) {
        SCOPED_TRACE(dpi);
        RECT suggested = {40, 30, 40 + Scale(500, dpi), 30 + Scale(292, dpi)};
        SendMessageW(made.window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), (LPARAM)&suggested);
        if (dpi == 96) EXPECT_EQ(atStart, heights());
        else EXPECT_EQ(Scale(21, dpi), heights().second);
    }
}

}  // namespace
