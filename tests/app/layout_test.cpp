// The dialog's elements as the set-up makes them, in process, from the installer's own art:
// one table of creation order, slot, place, command, hover text and state; at a second
// background size only the three buttons move, with the bottom-right corner.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/fixtures.h"

#include <string>
#include <vector>

#include "dialog/art.h"
#include "dialog/dialog_state.h"
#include "dialog/elements.h"
#include "installer_driver.h"
#include "skin/anchor.h"
#include "skin/bitmap_cache.h"
#include "skin/button.h"
#include "skin/selector.h"

namespace {

struct Row {
    int slot;
    RECT place;  // a button's rectangle, the link's text rectangle, the selector's frame
    int command;
    std::string hover;
    int visible, active;
    bool operator==(const Row& o) const {
        return slot == o.slot && EqualRect(&place, &o.place) && command == o.command && hover == o.hover &&
               visible == o.visible && active == o.active;
    }
};
std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "{slot " << r.slot << " (" << r.place.left << "," << r.place.top << "," << r.place.right << ","
               << r.place.bottom << ") command " << r.command << " \"" << r.hover << "\" visible " << r.visible
               << " active " << r.active << "}";
}

// The elements in creation order for a background of the size.
std::vector<Row> LayoutAt(HMODULE art, int width, int height) {
    g_bitmapCache.Reset();
    g_pictures.load = LoadArt;  // the dialog's art, as its set-up takes it
    g_dialog.canvas = {};
    g_dialog.canvas.instance = art;
    g_dialog.layout.Reset();
    g_dialog.layout.width = width;
    g_dialog.layout.height = height;
    for (JElement*& e : g_dialog.elements) e = nullptr;
    CreateDialogElements();
    std::vector<Row> rows;
    for (int i = 0; i < g_dialog.canvas.elementCount; ++i) {
        JElement* e = g_dialog.canvas.elements[i];
        int slot = -1;
        for (int s = 0; s < kElementSlots; ++s)
            if (g_dialog.elements[s] == e) slot = s;
        RECT place = {};
        if (slot == kSlotAnchor) place = static_cast<JAncor*>(e)->linkRect;
        else if (slot == kSlotFirstComponent) place = static_cast<JSelector*>(e)->frameRect;
        else if (slot >= 0) place = static_cast<JButton*>(e)->rect;
        rows.push_back({slot, place, e->commandId, fixture::U(e->hoverText), e->visible, e->active});
    }
    for (int i = 0; i < g_dialog.canvas.elementCount; ++i) delete g_dialog.canvas.elements[i];
    g_dialog.canvas.elementCount = 0;
    return rows;
}

TEST(DialogLayout, ElementsInCreationOrderAndOnlyTheButtonsFollowTheBackgroundsSize) {
    HMODULE art = LoadLibraryExA(driver::WinePath(INSTALLER_EXE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, art);
    const std::string caption = BUTTON_CAPTION;
    // CANCEL, INSTALL and FINISH stand at the bottom-right; the badges 30 apart; the link
    // has no size before its first paint; what is hidden (FINISH, badges, photo) takes no mouse.
    const std::vector<Row> expected = {
        {kSlotCancel, {437, 271, 496, 291}, 2, caption, 1, 1},
        {kSlotInstall, {375, 271, 436, 291}, 219, caption, 1, 1},
        {kSlotFinish, {435, 271, 496, 291}, 2, caption, 0, 0},
        {kSlotBadge32, {430, 96, 451, 116}, 0, "Install 32-bit version", 0, 0},
        {kSlotBadge64, {460, 96, 481, 116}, 0, "Install 64-bit version", 0, 0},
        {kSlotAnchor, {354, 20, 354, 20}, 1029, "Visit " VENDOR_SITE_DOMAIN, 1, 1},
        {kSlotPicture, {6, 6, 234, 205}, 1, caption, 0, 0},
        {kSlotFirstComponent, {290, 100, 303, 113}, 2000, "Select to install Vellucent filter", 1, 1},
    };
    std::vector<Row> at500 = LayoutAt(art, 500, 292);
    ASSERT_EQ(expected.size(), at500.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], at500[i]) << "element " << i;

    std::vector<Row> at640 = LayoutAt(art, 640, 400);
    ASSERT_EQ(at500.size(), at640.size());
    for (size_t i = 0; i < at500.size(); ++i) {
        Row moved = at500[i];
        if (moved.slot == kSlotCancel || moved.slot == kSlotInstall || moved.slot == kSlotFinish)
            OffsetRect(&moved.place, 140, 108);
        EXPECT_EQ(moved, at640[i]) << "element " << i;
    }
    g_bitmapCache.Reset();
    FreeLibrary(art);
}

}  // namespace
