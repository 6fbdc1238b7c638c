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

TEST_F(ExecutableResources, BitmapsHaveTheirSizesAndPicturesHoldNoPureWhite) {
    struct Case {
        int id;
        int width, height;
        bool keyed;  // drawn with white transparent
    } cases[] = {
        {128, 52, 13, false}, {203, 58, 19, true},    {213, 227, 198, true}, {219, 60, 19, true},
        {220, 60, 19, true},  {222, 500, 292, false}, {224, 20, 19, true},   {225, 20, 19, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HRSRC found = FindResourceA(exe, MAKEINTRESOURCEA(c.id), (LPCSTR)RT_BITMAP);
        ASSERT_NE(nullptr, found);
        const BITMAPINFOHEADER* header = (const BITMAPINFOHEADER*)LockResource(LoadResource(exe, found));
        EXPECT_EQ(24, header->biBitCount);
        driver::Capture picture = driver::LoadBitmapPixels(exe, c.id);
        EXPECT_EQ(c.width, picture.width);
        EXPECT_EQ(c.height, picture.height);
        if (!c.keyed) continue;
        int white = 0;
        for (COLORREF p : picture.pixels)
            white += p == 0xFFFFFF;
        EXPECT_EQ(0, white);
    }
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
