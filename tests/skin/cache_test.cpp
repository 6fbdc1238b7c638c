/*
 * Checks the shared bitmap cache behind JBitmap: records made for one id share one memory DC and
 * bitmap, counted in g_bitmapCache, until the last is destroyed, when both GDI objects are deleted
 * and the slot's id is cleared. The first record of an id reports loadResult 1, later sharers 0.
 * An id without a bitmap resource gets a blank bitmap sized from the id, a freed slot is the next
 * one filled, and a record made while all kBitmapSlots are taken still loads and draws without a
 * slot.
 */
#include <vector>

#include "skin/blit.h"
#include "skin_support.h"

namespace {

class CacheTest : public ::testing::Test {
protected:
    void SetUp() override { g_bitmapCache.Reset(); }
    // The test executable's own module, which holds the kPatternId bitmap.
    HINSTANCE self = GetModuleHandleA(nullptr);
};

TEST_F(CacheTest, RecordsOfOneIdShareUntilTheLastRelease) {
    auto first = std::make_unique<JBitmap>(kPatternId, self, nullptr);
    auto second = std::make_unique<JBitmap>(kPatternId, self, nullptr);
    EXPECT_EQ(1, first->loadResult);
    EXPECT_EQ(0, second->loadResult);
    EXPECT_EQ(first->memDC, second->memDC);
    EXPECT_EQ(first->bitmap, second->bitmap);
    EXPECT_EQ((UINT)kPatternId, g_bitmapCache.id[0]);
    EXPECT_EQ(2, g_bitmapCache.refCount[0]);
    HDC dc = first->memDC;
    HBITMAP bitmap = first->bitmap;
    first.reset();
    // One record remains, so the shared DC still exists.
    EXPECT_EQ((DWORD)OBJ_MEMDC, GetObjectType(dc));
    EXPECT_EQ(1, g_bitmapCache.refCount[0]);
    second.reset();
    // Type 0 means the handle no longer names a GDI object: the last release deleted both.
    EXPECT_EQ(0u, GetObjectType(dc));
    EXPECT_EQ(0u, GetObjectType(bitmap));
    EXPECT_EQ(0u, g_bitmapCache.id[0]);
}

TEST_F(CacheTest, ResourceBitmapKeepsItsSizeAndPixels) {
    JBitmap pattern(kPatternId, self, nullptr);
    EXPECT_EQ(32, pattern.width);
    EXPECT_EQ(32, pattern.height);
    EXPECT_EQ(32, pattern.frame.right);
    EXPECT_EQ(PatternColour(5, 9), GetPixel(pattern.memDC, 5, 9) & 0xFFFFFF);
}

TEST_F(CacheTest, BlankBitmapIsSizedFromTheId) {
    const UINT id = (100u << 16) | 200u;  // no bitmap resource 200 in this module
    JBitmap blank(id, self, nullptr);
    JBitmap shared(id, self, nullptr);
    // The low 16 bits of the id give the width, the high 16 bits the height.
    EXPECT_EQ(200, blank.width);
    EXPECT_EQ(100, blank.height);
    EXPECT_EQ(1, blank.loadResult);
    EXPECT_EQ(0, shared.loadResult);
    BITMAP info;
    ASSERT_TRUE(GetObjectA(blank.bitmap, sizeof info, &info));
    EXPECT_EQ(200, info.bmWidth);
    EXPECT_EQ(100, info.bmHeight);
}

TEST_F(CacheTest, FreedSlotIsTheNextOneTaken) {
    auto a = std::make_unique<JBitmap>(0x10001u | (1u << 10), self, nullptr);
    auto b = std::make_unique<JBitmap>(0x10001u | (2u << 10), self, nullptr);
    auto c = std::make_unique<JBitmap>(0x10001u | (3u << 10), self, nullptr);
    b.reset();
    // Slots 0 to 2 were filled in order; freeing b empties slot 1, which d takes instead of slot
    // 3.
    JBitmap d(0x10001u | (4u << 10), self, nullptr);
    EXPECT_EQ(0x10001u | (4u << 10), g_bitmapCache.id[1]);
    EXPECT_EQ(d.memDC, g_bitmapCache.dc[1]);
}

TEST_F(CacheTest, FiftyFirstIdIsUnregisteredButDraws) {
    std::vector<std::unique_ptr<JBitmap>> held;
    for (int i = 0; i < kBitmapSlots; ++i) held.push_back(std::make_unique<JBitmap>(0x10001u | (UINT)(i << 10), self, nullptr));
    // Every slot is held by a blank bitmap, so the pattern finds no free slot.
    auto extra = std::make_unique<JBitmap>(kPatternId, self, nullptr);
    EXPECT_EQ(1, extra->loadResult);
    for (int i = 0; i < kBitmapSlots; ++i) EXPECT_NE((UINT)kPatternId, g_bitmapCache.id[i]);
    Surface dest(40, 40);
    BlitKeyed(extra.get(), dest.dc, 0, 0, 0, 0);
    EXPECT_EQ(PatternColour(31, 31), dest.At(31, 31));
    HDC dc = extra->memDC;
    extra.reset();
    EXPECT_EQ((DWORD)OBJ_MEMDC, GetObjectType(dc));  // left to the system at exit
    DeleteDC(dc);
}

}  // namespace
