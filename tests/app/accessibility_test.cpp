// End-to-end: the skinned dialog as a screen reader and a keyboard user meet it. The tree of
// accessible children, read from this separate process through AccessibleObjectFromWindow;
// their default actions; and an install done with key strokes alone, with the focus mark.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "in_process_dialog.h"
#include "installer_driver.h"
#include "support/fixtures.h"

namespace {

using driver::Capture;
using driver::Installer;

using driver::kIAccessible;

const std::string kRoot = "C:\\e2e-access";
const char kBrowse[] = "******** BROWSE ********";

enum Child {
    kLink = 1,
    kCheckbox,
    kList,
    kInstall,
    kCancel,
    kFinish,
    kBadge32,
    kBadge64,
    kPrompt,
    kStatus,
    kCompletion
};

struct Node {
    long role = 0;
    std::string name;
    long state = 0;
    RECT place = {};
};

std::string Narrow(BSTR text) {
    if (!text) return "";
    char out[1024] = "";
    WideCharToMultiByte(CP_ACP, 0, text, -1, out, sizeof out, nullptr, nullptr);
    SysFreeString(text);
    return out;
}

VARIANT Id(long id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

class Accessibility : public ::testing::Test {
  protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        Clean();
        for (const char* f : {"One\\Plug-ins", "Two\\Plug-ins"})
            ASSERT_TRUE(fixture::MakeDirs(kRoot + "\\" + f));
        fixture::SetString(HKEY_CURRENT_USER, "Software\\Quillane\\Access", "PluginPath1",
                           kRoot + "\\One\\Plug-ins");
        fixture::SetString(HKEY_CURRENT_USER, "Software\\Quillane\\Access", "PluginPath2",
                           kRoot + "\\Two\\Plug-ins");
    }
    void TearDown() override {
        if (object) object->Release();
        app.Kill();
        Clean();
        CoUninitialize();
    }
    void Clean() {
        fixture::ClearScannedTrees();
        fixture::RemoveTree(kRoot);
    }
    void Launch() {
        ASSERT_TRUE(app.Start(driver::WinePath(INSTALLER_EXE))) << "the dialog did not come up";
        ASSERT_EQ(S_OK,
                  AccessibleObjectFromWindow(app.dialog, (DWORD)OBJID_CLIENT, kIAccessible, (void**)&object));
        ASSERT_NE(nullptr, object);
    }
    Node Read(long id) {
        Node node;
        VARIANT role, state;
        VariantInit(&role);
        VariantInit(&state);
        if (object->get_accRole(Id(id), &role) == S_OK) node.role = role.lVal;
        if (object->get_accState(Id(id), &state) == S_OK) node.state = state.lVal;
        BSTR name = nullptr;
        object->get_accName(Id(id), &name);
        node.name = Narrow(name);
        long left = 0, top = 0, width = 0, height = 0;
        if (object->accLocation(&left, &top, &width, &height, Id(id)) == S_OK)
            node.place = {left, top, left + width, top + height};
        return node;
    }
    // A client point of the dialog on the screen.
    POINT Screen(int x, int y) {
        POINT p = {x, y};
        ClientToScreen(app.dialog, &p);
        return p;
    }
    bool Finished() { return app.ListRect().top >= 1000; }
    Installer app;
    IAccessible* object = nullptr;
};

const long kInvisible = STATE_SYSTEM_INVISIBLE, kFocusable = STATE_SYSTEM_FOCUSABLE,
           kUnavailable = STATE_SYSTEM_UNAVAILABLE, kChecked = STATE_SYSTEM_CHECKED;

// The children as a screen reader finds them, in both states, and their default actions.
TEST_F(Accessibility, TheSkinnedElementsAreDescribedAndActOnTheirDefaultAction) {
    Launch();
    long count = 0;
    ASSERT_EQ(S_OK, object->get_accChildCount(&count));
    EXPECT_EQ(11, count);
    EXPECT_EQ(PRODUCT_NAME " setup", Read(CHILDID_SELF).name);

    struct Expected {
        long id;
        long role;
        std::string name;
        long stateBits;  // these bits set
        long stateNot;   // these clear
    };
    const Expected install[] = {
        {kLink, ROLE_SYSTEM_LINK, VENDOR_SITE_HOST, kFocusable, kInvisible},
        {kCheckbox, ROLE_SYSTEM_CHECKBUTTON, "Vellucent plug-in", kFocusable | kChecked, kInvisible},
        {kList, ROLE_SYSTEM_COMBOBOX, "Select folder where setup will install files:", kFocusable,
         kInvisible},
        {kInstall, ROLE_SYSTEM_PUSHBUTTON, "INSTALL", kFocusable, kInvisible},
        {kCancel, ROLE_SYSTEM_PUSHBUTTON, "CANCEL", kFocusable, kInvisible},
        {kFinish, ROLE_SYSTEM_PUSHBUTTON, "FINISH", kInvisible | kUnavailable, kFocusable},
        {kBadge32, ROLE_SYSTEM_STATICTEXT, "32-bit build", 0, kInvisible},
        {kBadge64, ROLE_SYSTEM_STATICTEXT, "64-bit build", 0, kInvisible},
        {kPrompt, ROLE_SYSTEM_STATICTEXT, "Select folder where setup will install files:", 0, kInvisible},
        {kStatus, ROLE_SYSTEM_STATICTEXT, "", 0, 0},
        {kCompletion, ROLE_SYSTEM_STATICTEXT,
         "Installation completed. Please restart your image editor to activate the plug-ins installed.",
         kInvisible, 0},
    };
    for (const Expected& e : install) {
        SCOPED_TRACE(e.id);
        Node node = Read(e.id);
        EXPECT_EQ(e.role, node.role);
        EXPECT_EQ(e.name, node.name);
        EXPECT_EQ(e.stateBits, node.state & e.stateBits);
        EXPECT_EQ(0, node.state & e.stateNot);
    }
    // Places on the screen: the buttons where the art puts them, the list where it is.
    POINT installAt = Screen(375, 271), cancelAt = Screen(437, 271);
    EXPECT_EQ(installAt.x, Read(kInstall).place.left);
    EXPECT_EQ(installAt.y, Read(kInstall).place.top);
    EXPECT_EQ(cancelAt.x, Read(kCancel).place.left);
    RECT list;
    GetWindowRect(app.List(), &list);
    RECT listPlace = Read(kList).place;
    EXPECT_TRUE(EqualRect(&list, &listPlace));
    BSTR value = nullptr;
    ASSERT_EQ(S_OK, object->get_accValue(Id(kLink), &value));
    EXPECT_EQ(VENDOR_HELP_URL, Narrow(value));

    // The checkbox's default action toggles it; unchecked, INSTALL goes away.
    ASSERT_EQ(S_OK, object->accDoDefaultAction(Id(kCheckbox)));
    ASSERT_TRUE(driver::WaitUntil(5000, [&] { return (Read(kInstall).state & kInvisible) != 0; }));
    EXPECT_EQ(0, Read(kCheckbox).state & kChecked);
    ASSERT_EQ(S_OK, object->accDoDefaultAction(Id(kCheckbox)));
    ASSERT_TRUE(driver::WaitUntil(5000, [&] { return (Read(kInstall).state & kInvisible) == 0; }));
    EXPECT_EQ(kChecked, Read(kCheckbox).state & kChecked);

    // INSTALL's installs into the selected folder.
    ASSERT_EQ(S_OK, object->accDoDefaultAction(Id(kInstall)));
    ASSERT_TRUE(driver::WaitUntil(10000, [&] { return Finished(); }));
    const std::string target = kRoot + "\\One\\Plug-ins\\Quillane\\";
    EXPECT_TRUE(fixture::Exists(target + "Vellucent2.8bf"));

    // Finished: FINISH and the completion text come, the rest goes and takes no action.
    const Expected finished[] = {
        {kLink, ROLE_SYSTEM_LINK, VENDOR_SITE_HOST, kFocusable, kInvisible},
        {kCheckbox, ROLE_SYSTEM_CHECKBUTTON, "Vellucent plug-in", kInvisible | kUnavailable, kFocusable},
        {kInstall, ROLE_SYSTEM_PUSHBUTTON, "INSTALL", kInvisible | kUnavailable, kFocusable},
        {kCancel, ROLE_SYSTEM_PUSHBUTTON, "CANCEL", kInvisible | kUnavailable, kFocusable},
        {kFinish, ROLE_SYSTEM_PUSHBUTTON, "FINISH", kFocusable, kInvisible},
        {kBadge32, ROLE_SYSTEM_STATICTEXT, "32-bit build", kInvisible, 0},
        {kPrompt, ROLE_SYSTEM_STATICTEXT, "Select folder where setup will install files:", kInvisible, 0},
        {kCompletion, ROLE_SYSTEM_STATICTEXT,
         "Installation completed. Please restart your image editor to activate the plug-ins installed.", 0,
         kInvisible},
    };
    for (const Expected& e : finished) {
        SCOPED_TRACE(e.id);
        Node node = Read(e.id);
        EXPECT_EQ(e.name, node.name);
        EXPECT_EQ(e.stateBits, node.state & e.stateBits);
        EXPECT_EQ(0, node.state & e.stateNot);
    }
    std::string before = fixture::ReadFileText(target + "Vellucent2.8bf");
    DeleteFileA((target + "Vellucent2(X64).8bf").c_str());
    for (long hidden : {kCheckbox, kInstall, kCancel, kList})
        EXPECT_NE(S_OK, object->accDoDefaultAction(Id(hidden))) << hidden;
    ASSERT_TRUE(app.InputBarrier());
    EXPECT_FALSE(fixture::Exists(target + "Vellucent2(X64).8bf"))
        << "an action of a hidden element installed again";
    EXPECT_FALSE(fixture::Exists(kRoot + "\\Two\\Plug-ins\\Quillane\\"));
    EXPECT_EQ(before, fixture::ReadFileText(target + "Vellucent2.8bf"));
    EXPECT_TRUE(Finished());
    ASSERT_EQ(S_OK, object->accDoDefaultAction(Id(kFinish)));
    EXPECT_EQ(0, app.WaitExit(10000));
}

// Pixels of a capture that differ from another's, within a rectangle's outline.
int ChangedOnOutline(const Capture& a, const Capture& b, RECT r) {
    int changed = 0;
    for (int x = r.left; x < r.right; ++x)
        for (int y : {(int)r.top, (int)r.bottom - 1})
            if (x >= 0 && y >= 0 && x < a.width && y < a.height && x < b.width && y < b.height)
                changed += a.At(x, y) != b.At(x, y);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x : {(int)r.left, (int)r.right - 1})
            if (x >= 0 && y >= 0 && x < a.width && y < a.height && x < b.width && y < b.height)
                changed += a.At(x, y) != b.At(x, y);
    return changed;
}

// The link's text in its colour: how many of its pixels are of that colour.
int PixelsOfColour(const Capture& c, RECT r, COLORREF colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < c.width && y < c.height) n += c.At(x, y) == colour;
    return n;
}

class KeyboardOnly : public Accessibility {
  protected:
    // Without a window manager, X gives key presses to the window under the pointer: the
    // pointer rests where the dialog's photo comes up (the dialog is centred) before it
    // appears, and never moves.
    void LaunchForKeys() {
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) / 2 - 150, GetSystemMetrics(SM_CYSCREEN) / 2 - 50);
        Launch();
        SetForegroundWindow(app.dialog);
        // Key strokes go to the foreground window: the dialog, once it has taken that place.
        ASSERT_TRUE(driver::WaitUntil(10000, [&] { return GetForegroundWindow() == app.dialog; }))
            << "the dialog did not come to the foreground";
        ASSERT_TRUE(driver::RoundTrip(app.dialog));
    }
    RECT LinkRect() {
        RECT link = Read(kLink).place;
        MapWindowPoints(nullptr, app.dialog, (POINT*)&link, 2);
        return link;
    }
    bool Focused(long id) { return (Read(id).state & STATE_SYSTEM_FOCUSED) != 0; }
};

// CANCEL before anything is installed ends with 1602 (MSI's "cancelled by the user"), as
// deployment tools read it: clicked, with Esc, or with Enter while CANCEL has the focus.
TEST_F(KeyboardOnly, CancelEndsWith1602AndInstallsNothing) {
    const char* ways[] = {"clicked", "Esc", "Enter on CANCEL"};
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(ways[way]);
        LaunchForKeys();
        if (way == 0) {
            app.Click(437 + 29, 271 + 9);
        } else if (way == 1) {
            driver::PressKeys({VK_ESCAPE});
        } else {
            for (int tab = 0; tab < 6 && !Focused(kCancel); ++tab) {
                driver::PressKeys({VK_TAB});
                app.Settle();
            }
            ASSERT_TRUE(Focused(kCancel));
            driver::PressKeys({VK_RETURN});
        }
        EXPECT_EQ(1602, app.WaitExit(10000));
        app.Kill();
        EXPECT_FALSE(fixture::Exists(kRoot + "\\One\\Plug-ins\\Quillane"));
    }
}

// With key strokes alone: Tab (the focus mark appears around the link, and nowhere else),
// Tab to the checkbox, Space off and on, Tab to the list, Down to the second folder, Tab to
// INSTALL, Enter; then Enter on FINISH.
TEST_F(KeyboardOnly, AnInstallWithTheKeyboardAlone) {
    LaunchForKeys();
    RECT link = LinkRect();
    Capture start = app.Screen();
    RECT mark = link;
    InflateRect(&mark, 3, 3);

    driver::PressKeys({VK_TAB});
    ASSERT_TRUE(driver::WaitUntil(5000, [&] { return Focused(kLink); }));
    Capture marked;
    ASSERT_TRUE(driver::WaitUntil(3000, [&] {
        marked = app.Screen();
        return ChangedOnOutline(start, marked, mark) > 10;
    })) << "no focus mark around the link";
    RECT outside = mark;
    InflateRect(&outside, 2, 2);
    EXPECT_EQ(0, ChangedOnOutline(start, marked, outside)) << "the mark is not where it belongs";

    driver::PressKeys({VK_TAB});
    ASSERT_TRUE(driver::WaitUntil(5000, [&] { return Focused(kCheckbox); }));
    driver::PressKeys({VK_SPACE});
    ASSERT_TRUE(driver::WaitUntil(5000, [&] { return (Read(kCheckbox).state & kChecked) == 0; }));
    EXPECT_NE(0, Read(kInstall).state & kInvisible);
    driver::PressKeys({VK_SPACE});
    ASSERT_TRUE(driver::WaitUntil(5000, [&] { return (Read(kCheckbox).state & kChecked) != 0; }));

    driver::PressKeys({VK_TAB});
    ASSERT_TRUE(driver::WaitUntil(5000, [&] { return Focused(kList); }));
    driver::PressKeys({VK_DOWN});
    ASSERT_TRUE(driver::WaitUntil(5000, [&] { return app.Selection() == 1; }))
        << "Down did not reach the list";
    driver::PressKeys({VK_TAB});
    ASSERT_TRUE(driver::WaitUntil(5000, [&] { return Focused(kInstall); }));
    driver::PressKeys({VK_RETURN});
    ASSERT_TRUE(driver::WaitUntil(10000, [&] { return Finished(); })) << "Enter on INSTALL did not install";
    const std::string target = kRoot + "\\Two\\Plug-ins\\Quillane\\";
    EXPECT_EQ(fixture::ReadFileText(SAMPLE_32), fixture::ReadFileText(target + "Vellucent2.8bf"));
    EXPECT_FALSE(fixture::Exists(kRoot + "\\One\\Plug-ins\\Quillane\\"));

    ASSERT_TRUE(driver::WaitUntil(5000, [&] { return Focused(kFinish); }));
    driver::PressKeys({VK_RETURN});
    EXPECT_EQ(0, app.WaitExit(10000));
}

// The link in its unvisited colour until Enter opens it (in the browser's stand-in), in its
// visited colour after.
TEST_F(KeyboardOnly, TheLinkOpensFromTheKeyboardAndShowsItWasVisited) {
    ASSERT_TRUE(driver::DesktopShellAnswers(30000))
        << "the session came up without the desktop's shell (tools/run-tests.sh starts such a one again)";
    const std::string record = kRoot + "\\browser.txt";
    driver::BrowserStandIn browser(URL_RECORDER, record);
    LaunchForKeys();
    RECT link = LinkRect();
    Capture start;
    ASSERT_TRUE(driver::WaitUntil(10000, [&] {
        start = app.Screen();
        return PixelsOfColour(start, link, RGB(0, 0, 255)) > 10;
    })) << "the link is not in its unvisited colour";
    driver::PressKeys({VK_TAB});
    ASSERT_TRUE(driver::WaitUntil(10000, [&] { return Focused(kLink); }));
    // The focus mark drawn: the dialog has painted what the focus changed.
    RECT mark = link;
    InflateRect(&mark, 3, 3);
    Capture marked;
    ASSERT_TRUE(driver::WaitUntil(10000, [&] {
        marked = app.Screen();
        return ChangedOnOutline(start, marked, mark) > 10;
    })) << "no focus mark around the link";
    EXPECT_GT(PixelsOfColour(marked, link, RGB(0, 0, 255)), 10) << "the focus alone changed the colour";
    EXPECT_EQ(0, Read(kLink).state & STATE_SYSTEM_TRAVERSED);
    driver::PressKeys({VK_RETURN});
    // The browser's record, or the message that says it was not started: whichever comes.
    ASSERT_TRUE(driver::WaitUntil(60000, [&] {
        return fixture::ReadFileText(record).find(VENDOR_HELP_URL) != std::string::npos ||
               !app.OtherDialogs().empty();
    })) << "neither a browser nor a message";
    EXPECT_NE(std::string::npos, fixture::ReadFileText(record).find(VENDOR_HELP_URL))
        << "no browser was started: " << driver::MessageShown(app);
    EXPECT_TRUE(driver::WaitUntil(10000, [&] {
        return PixelsOfColour(app.Screen(), link, RGB(128, 0, 128)) > 10;
    })) << "the link did not take its visited colour";
    EXPECT_NE(0, Read(kLink).state & STATE_SYSTEM_TRAVERSED);
    ASSERT_TRUE(driver::RoundTrip(app.dialog));
    EXPECT_FALSE(app.Exited());
    EXPECT_FALSE(Finished());
}

}  // namespace

namespace {

// The dialog in this process, from the installer's own template and art: a screen reader
// that took the accessible object keeps it after the dialog is gone, and every call then
// answers that it is no longer connected, touching nothing of what went with the dialog.
TEST(AccessibleObject, OutlivesTheDialogAndAnswersOnlyThatItIsGone) {
    driver::InProcessDialog made;
    HWND dialog = made.window;
    ASSERT_NE(nullptr, dialog);
    IAccessible* object = made.Accessible();
    ASSERT_NE(nullptr, object);
    long count = 0;
    ASSERT_EQ(S_OK, object->get_accChildCount(&count));
    EXPECT_EQ(11, count);
    // Disabled behind a message box or the picker: no default action is done.
    EnableWindow(dialog, FALSE);
    EXPECT_NE(S_OK, object->accDoDefaultAction(Id(kCancel)));
    EXPECT_TRUE(IsWindow(dialog));
    EnableWindow(dialog, TRUE);

    made.Destroy();

    const HRESULT gone = CO_E_OBJNOTCONNECTED;
    VARIANT self = Id(CHILDID_SELF), cancel = Id(kCancel), out;
    VariantInit(&out);
    BSTR text = nullptr;
    IDispatch* dispatch = nullptr;
    long a, b, c, d;
    EXPECT_EQ(gone, object->get_accParent(&dispatch));
    EXPECT_EQ(gone, object->get_accChildCount(&count));
    EXPECT_EQ(gone, object->get_accChild(cancel, &dispatch));
    EXPECT_EQ(gone, object->get_accName(cancel, &text));
    EXPECT_EQ(gone, object->get_accValue(cancel, &text));
    EXPECT_EQ(gone, object->get_accDescription(cancel, &text));
    EXPECT_EQ(gone, object->get_accRole(cancel, &out));
    EXPECT_EQ(gone, object->get_accState(cancel, &out));
    EXPECT_EQ(gone, object->get_accHelp(cancel, &text));
    EXPECT_EQ(gone, object->get_accHelpTopic(&text, cancel, &a));
    EXPECT_EQ(gone, object->get_accKeyboardShortcut(cancel, &text));
    EXPECT_EQ(gone, object->get_accFocus(&out));
    EXPECT_EQ(gone, object->get_accSelection(&out));
    EXPECT_EQ(gone, object->get_accDefaultAction(cancel, &text));
    EXPECT_EQ(gone, object->accSelect(SELFLAG_TAKEFOCUS, cancel));
    EXPECT_EQ(gone, object->accLocation(&a, &b, &c, &d, cancel));
    EXPECT_EQ(gone, object->accNavigate(NAVDIR_NEXT, self, &out));
    EXPECT_EQ(gone, object->accHitTest(10, 10, &out));
    EXPECT_EQ(gone, object->accDoDefaultAction(cancel));
    EXPECT_EQ(gone, object->put_accName(cancel, nullptr));
    EXPECT_EQ(gone, object->put_accValue(cancel, nullptr));
    object->Release();
}

}  // namespace
