// The art and the dialog template the executable carries.
#include <gtest/gtest.h>

#include <string>

#include "installer_driver.h"

namespace {

class ExecutableResources : public ::testing::Test {
  protected:
    void SetUp() override {
        exe = LoadLibraryExA(driver::WinePath(INSTALLER_EXE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, exe);
    }
    void TearDown() override { FreeLibrary(exe); }
    HMODULE exe = nullptr;
};

// Every picture is drawn for 100, 150 and 200 %: each set's PNG decodes to the size at 96
// DPI scaled (rounded as MulDiv rounds), and pictures drawn with white as transparent hold
// no pure white at any scale.
TEST_F(ExecutableResources, EveryArtSetDecodesToItsScaledSizesWithoutPureWhiteInKeyedPictures) {
    struct Case {
        int id;
        int width, height;  // at 100 %
        bool keyed;         // drawn with white transparent
    } cases[] = {
        {128, 52, 13, false}, {203, 58, 19, true},    {213, 227, 198, true}, {219, 60, 19, true},
        {220, 60, 19, true},  {222, 500, 292, false}, {224, 20, 19, true},   {225, 20, 19, true},
    };
    struct Set {
        const char* type;
        int dpi;
    } sets[] = {{"PNG100", 96}, {"PNG150", 144}, {"PNG200", 192}};
    for (const Set& set : sets) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(set.type) + " " + std::to_string(c.id));
            HRSRC found = FindResourceA(exe, MAKEINTRESOURCEA(c.id), set.type);
            ASSERT_NE(nullptr, found);
            EXPECT_EQ(0, memcmp("\x89PNG", LockResource(LoadResource(exe, found)), 4));
            driver::Capture picture = driver::LoadArtPixels(exe, c.id, set.type);
            // The checkbox strip is four square frames, each of the scaled side.
            int width = c.id == 128 ? 4 * MulDiv(13, set.dpi, 96) : MulDiv(c.width, set.dpi, 96);
            EXPECT_EQ(width, picture.width);
            EXPECT_EQ(MulDiv(c.height, set.dpi, 96), picture.height);
            if (!c.keyed) continue;
            int white = 0;
            for (COLORREF p : picture.pixels)
                white += p == 0xFFFFFF;
            EXPECT_EQ(0, white);
        }
    }
    // No bitmap resources are left: the art is the PNG sets only.
    EXPECT_EQ(nullptr, FindResourceA(exe, MAKEINTRESOURCEA(222), (LPCSTR)RT_BITMAP));
}

TEST_F(ExecutableResources, CursorIsAHandWithItsHotSpotAtTheFingertip) {
    HCURSOR cursor = (HCURSOR)LoadImageA(exe, MAKEINTRESOURCEA(120), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE);
    ASSERT_NE(nullptr, cursor);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(13u, info.xHotspot);
    EXPECT_EQ(10u, info.yHotspot);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    EXPECT_NE(nullptr, FindResourceA(exe, "MAINICON", (LPCSTR)RT_GROUP_ICON));
}

TEST_F(ExecutableResources, DialogTemplateIsACaptionlessPopupWithTheListAndAHiddenButton) {
    HRSRC found = FindResourceA(exe, "main", (LPCSTR)RT_DIALOG);
    ASSERT_NE(nullptr, found);
    const DLGTEMPLATE* dialog = (const DLGTEMPLATE*)LockResource(LoadResource(exe, found));
    EXPECT_EQ((DWORD)(WS_POPUP | DS_CENTER | DS_SETFONT), dialog->style);
    EXPECT_EQ(2, dialog->cdit);
    EXPECT_EQ(400, dialog->cx);
    EXPECT_EQ(300, dialog->cy);

    // Walk to the items: menu, class and title are empty, then the font.
    const WORD* p = (const WORD*)(dialog + 1);
    p += 3;              // no menu, no class, no title
    EXPECT_EQ(8, *p++);  // point size
    std::wstring face((const wchar_t*)p);
    EXPECT_EQ(L"MS Sans Serif", face);
    p += face.size() + 1;
    struct Expected {
        WORD id;
        WORD atom;  // 0x85 combo box, 0x80 button
        DWORD style;
    } items[] = {
        {1033, 0x85, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
        {1034, 0x80, WS_CHILD | BS_PUSHBUTTON},
    };
    for (const Expected& e : items) {
        p = (const WORD*)(((ULONG_PTR)p + 3) & ~(ULONG_PTR)3);
        const DLGITEMTEMPLATE* item = (const DLGITEMTEMPLATE*)p;
        EXPECT_EQ(e.id, item->id);
        EXPECT_EQ(e.style, item->style);
        p = (const WORD*)(item + 1);
        EXPECT_EQ(0xFFFF, p[0]);
        EXPECT_EQ(e.atom, p[1]);
        p += 2;
        while (*p++) {
        }                            // title
        p += 1 + (*p ? *p / 2 : 0);  // creation data
    }
}

}  // namespace
