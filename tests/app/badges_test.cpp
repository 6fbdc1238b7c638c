// The badge rule on both Windows bitnesses, in process: the executable under test only
// ever runs as the 64-bit build here.
#include <gtest/gtest.h>

#include "support/fixtures.h"

#include "dialog/dialog_state.h"
#include "dialog/target_list.h"
#include "skin/button.h"

namespace {

// Each test gets a hidden popup STATIC window as the canvas's window and two hidden badge buttons
// placed in their slots of g_dialog.elements, with every other slot null.
class Badges : public ::testing::Test {
  protected:
    void SetUp() override {
        window =
            CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, window);
        // Zeroing the shared canvas leaves paintDC null, so an ElementDC made for these buttons
        // takes a window DC of this window.
        g_dialog.canvas = {};
        g_dialog.canvas.hwnd = window;
        for (JElement*& e : g_dialog.elements)
            e = nullptr;
        RECT r32 = MakeRect(10, 10, 0, 0), r64 = MakeRect(40, 10, 0, 0);
        badge32 = new JButton(&g_dialog.canvas, L"32", &r32, 224, 224, 0, nullptr, nullptr);
        badge64 = new JButton(&g_dialog.canvas, L"64", &r64, 225, 225, 0, nullptr, nullptr);
        ShowElement(badge32, 0);
        ShowElement(badge64, 0);
        g_dialog.elements[kSlotBadge32] = badge32;
        g_dialog.elements[kSlotBadge64] = badge64;
    }
    void TearDown() override {
        // Slots are emptied before the buttons are deleted, so g_dialog never holds a freed
        // element.
        for (JElement*& e : g_dialog.elements)
            e = nullptr;
        delete badge32;
        delete badge64;
        g_dialog.canvas = {};
        DestroyWindow(window);
    }
    HWND window = nullptr;
    JButton* badge32 = nullptr;
    JButton* badge64 = nullptr;
};

// The steps run in order on the same badges, so each badge must both appear and disappear:
// "(64-Bit)" shows only 64, "(X86)" only 32, and the browse entry shows both.
TEST_F(Badges, ShowExactlyTheBuildsTheFolderGetsAcrossSelectionChanges) {
    struct Step {
        const char* folder;
        bool windows64;
        int shows32, shows64;
    } steps[] = {
        {"C:\\Program Files\\Editor\\Plug-Ins\\Quillane\\", true, 1, 1},
        {"C:\\Editor (64-Bit)\\Plug-Ins\\Quillane\\", true, 0, 1},
        {"C:\\Program Files (X86)\\Editor\\Plug-Ins\\Quillane\\", true, 1, 0},
        {"C:\\Editor (64-Bit)\\Plug-Ins\\Quillane\\", true, 0, 1},
        {"C:\\Program Files\\Editor\\Plug-Ins\\Quillane\\", true, 1, 1},
        {"******** BROWSE ********", true, 1, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.folder);
        UpdateBadgesFor(fixture::W(s.folder).c_str(), s.windows64);
        EXPECT_EQ(s.shows32, badge32->visible);
        EXPECT_EQ(s.shows64, badge64->visible);
        // A shown badge must be active and a hidden one inactive, since DispatchMouse offers
        // messages only to active elements.
        EXPECT_EQ(badge32->visible, badge32->active);
        EXPECT_EQ(badge64->visible, badge64->active);
    }
}

// With windows64 false the 64 badge stays hidden whatever the folder's name says.
TEST_F(Badges, On32BitWindowsOnlyThe32BadgeEverShows) {
    for (const char* folder :
         {"C:\\Editor (64-Bit)\\Plug-Ins\\", "C:\\Program Files (X86)\\Editor\\", "C:\\Editor\\"}) {
        SCOPED_TRACE(folder);
        UpdateBadgesFor(fixture::W(folder).c_str(), false);
        EXPECT_EQ(1, badge32->visible);
        EXPECT_EQ(0, badge64->visible);
    }
}

// With both slots empty, the buttons stay as SetUp left them: hidden.
TEST_F(Badges, WithoutBadgesNothingChanges) {
    g_dialog.elements[kSlotBadge32] = nullptr;
    g_dialog.elements[kSlotBadge64] = nullptr;
    UpdateBadgesFor(L"C:\\Editor\\", true);
    EXPECT_EQ(0, badge32->visible);
    EXPECT_EQ(0, badge64->visible);
}

}  // namespace
