/*
 * Checks the skin blitters on real GDI surfaces: the centre-out column order and BlitKeyedDirect's
 * use of it, tiling anchored at the surface's origin, keyed drawing that skips only pure white,
 * single frames of a strip, and the plain and transposed rectangle copies. Pictures come from
 * FilledRecord, whose callback gives each source pixel's colour, or from the kPatternId resource,
 * and results are read back through Surface::At. The last test draws one fixed scene twice, once
 * through GDI calls and once through the pixel path fed by g_pixelTarget, and demands identical
 * output.
 */
#include <vector>

#include "skin/blit.h"
#include "skin_support.h"

namespace {

// Every Surface made without a colour starts in this magenta, so any pixel still equal to it after
// a blit was never written.
const COLORREF kBack = RGB(255, 0, 255);

class BlitTest : public ::testing::Test {
protected:
    // Emptying the shared cache before each test keeps slot numbers and reference counts from one
    // test out of the next.
    void SetUp() override { g_bitmapCache.Reset(); }
};

// The order starts at width / 2 and then alternates one left, one right; an even width ends on the
// leftmost column. For width 5 that is 2, 1, 3, 0, then 4.
TEST_F(BlitTest, CentreOutColumnOrder) {
    struct {
        int width;
        std::vector<int> order;
    } cases[] = {{1, {0}}, {4, {2, 1, 3, 0}}, {5, {2, 1, 3, 0, 4}}, {6, {3, 2, 4, 1, 5, 0}}};
    for (const auto& c : cases) {
        std::vector<int> got;
        for (int i = 0; i < c.width; ++i) got.push_back(CentreOutColumn(c.width, i));
        EXPECT_EQ(c.order, got) << "width " << c.width;
    }
}

// The order in which BlitKeyedDirect sets pixels, as recorded in an enhanced metafile.
int CALLBACK CollectColumns(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM columns) {
    // Only SetPixelV records matter; each carries the point it set, so its x names the column
    // being drawn.
    if (record->iType == EMR_SETPIXELV) {
        const EMRSETPIXELV* pixel = (const EMRSETPIXELV*)record;
        auto* out = (std::vector<int>*)columns;
        // Consecutive records in one column collapse into a single entry, so a 3-row picture gives
        // one number per column, while a column revisited later would appear twice.
        if (out->empty() || out->back() != pixel->ptlPixel.x) out->push_back(pixel->ptlPixel.x);
    }
    // A nonzero return keeps EnumEnhMetaFile walking the remaining records.
    return 1;
}

TEST_F(BlitTest, KeyedDirectDrawsFromTheMiddleColumnOutwards) {
    // A solid, non-white 5 x 3 picture sets every pixel, so all five columns are recorded.
    auto record = FilledRecord(5, 3, [](int, int) { return RGB(10, 20, 30); });
    // With no file name the metafile lives in memory; drawing on its DC records each call in order
    // instead of producing pixels.
    HDC meta = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    BlitKeyedDirect(record.get(), meta, 100, 0);
    HENHMETAFILE file = CloseEnhMetaFile(meta);
    std::vector<int> columns;
    EnumEnhMetaFile(nullptr, file, CollectColumns, &columns, nullptr);
    DeleteEnhMetaFile(file);
    // Drawn at x = 100, the columns are 100 plus CentreOutColumn(5, i); exactly five entries also
    // show each column finished before the next starts.
    EXPECT_EQ((std::vector<int>{102, 101, 103, 100, 104}), columns);
}

// A 32 x 32 pattern tiled over a rectangle that starts mid-tile must repeat on the grid of the
// whole surface: at (40, 10) it shows pattern pixel (40 % 32, 10 % 32) = (8, 10).
TEST_F(BlitTest, TileFollowsTheOriginAnchoredGrid) {
    JBitmap pattern(kPatternId, GetModuleHandleA(nullptr), nullptr);
    ASSERT_EQ(32, pattern.width);
    Surface dest(130, 70);
    RECT rect = {40, 10, 100, 50};
    TileBitmap(&pattern, dest.dc, &rect);
    EXPECT_EQ(PatternColour(8, 10), dest.At(40, 10));
    for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 130; ++x) {
            bool inside = x >= 40 && x < 100 && y >= 10 && y < 50;
            ASSERT_EQ(inside ? PatternColour(x % 32, y % 32) : kBack, dest.At(x, y)) << x << "," << y;
        }
    }
}

TEST_F(BlitTest, AdjacentTilesJoinWithoutSeams) {
    JBitmap pattern(kPatternId, GetModuleHandleA(nullptr), nullptr);
    Surface whole(120, 60), parts(120, 60);
    // The three parts cover the whole rectangle without overlap, and their seams at x = 45 and y =
    // 27 fall inside tiles, so matching the whole needs each part to start mid-tile.
    RECT all = {0, 0, 100, 50}, left = {0, 0, 45, 50}, right = {45, 0, 100, 27}, below = {45, 27, 100, 50};
    TileBitmap(&pattern, whole.dc, &all);
    TileBitmap(&pattern, parts.dc, &left);
    TileBitmap(&pattern, parts.dc, &right);
    TileBitmap(&pattern, parts.dc, &below);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) ASSERT_EQ(whole.At(x, y), parts.At(x, y)) << x << "," << y;
    // Row 1 of the 4-pixel-wide last column, cut to 18 rows.
    EXPECT_EQ(PatternColour(0, 0), whole.At(96, 32));
    // Row 50 and column 100 are the rectangle's exclusive bottom and right edges, so nothing is
    // drawn there.
    EXPECT_EQ(kBack, whole.At(96, 50));
    EXPECT_EQ(PatternColour(3, 17), whole.At(99, 49));
    EXPECT_EQ(kBack, whole.At(100, 49));
}

TEST_F(BlitTest, KeyedSkipsPureWhiteOnly) {
    auto record = FilledRecord(3, 1, [](int x, int) {
        return x == 0 ? RGB(255, 255, 255) : x == 1 ? RGB(0xFF, 0xFF, 0xFE) : RGB(255, 0, 0);
    });
    // A green background makes a skipped pixel show as green rather than the default magenta.
    Surface dest(10, 10, RGB(0, 255, 0));
    BlitKeyed(record.get(), dest.dc, 2, 3, 0, 0);
    EXPECT_EQ(RGB(0, 255, 0), dest.At(2, 3));
    // 0xFFFFFE is one step from white and is drawn, so the key is an exact match.
    EXPECT_EQ(RGB(0xFF, 0xFF, 0xFE), dest.At(3, 3));
    EXPECT_EQ(RGB(255, 0, 0), dest.At(4, 3));
}

// One red pixel at (1, 2) in an otherwise white 4 x 4 picture: drawn at (3, 3) it lands at (4, 5);
// with offsets 1, 1 it lands at (5, 6).
TEST_F(BlitTest, KeyedOffsetShiftsThePicture) {
    auto record = FilledRecord(4, 4, [](int x, int y) { return x == 1 && y == 2 ? RGB(255, 0, 0) : RGB(255, 255, 255); });
    Surface plain(12, 12), shifted(12, 12);
    BlitKeyed(record.get(), plain.dc, 3, 3, 0, 0);
    BlitKeyed(record.get(), shifted.dc, 3, 3, 1, 1);
    int changed = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) changed += plain.At(x, y) != kBack;
    // A single changed pixel shows that all fifteen white pixels were skipped.
    EXPECT_EQ(1, changed);
    EXPECT_EQ(RGB(255, 0, 0), plain.At(4, 5));
    EXPECT_EQ(RGB(255, 0, 0), shifted.At(5, 6));
    EXPECT_EQ(kBack, shifted.At(4, 5));
}

// A record with a size but no memory DC: tiling leaves the surface alone, while the keyed blit
// fills its 4 x 3 area at (10, 10) with black.
TEST_F(BlitTest, RecordWithoutMemoryDCDrawsBlackButTilesNothing) {
    JBitmap record;
    record.width = 4;
    record.height = 3;
    Surface dest(20, 20);
    RECT rect = {0, 0, 20, 20};
    TileBitmap(&record, dest.dc, &rect);
    EXPECT_EQ(kBack, dest.At(10, 10));
    BlitKeyed(&record, dest.dc, 10, 10, 0, 0);
    // The window x 8..15, y 8..14 also checks two pixels beyond each edge of the black block.
    for (int y = 8; y < 15; ++y)
        for (int x = 8; x < 16; ++x) {
            bool inside = x >= 10 && x < 14 && y >= 10 && y < 13;
            EXPECT_EQ(inside ? 0u : kBack, dest.At(x, y)) << x << "," << y;
        }
}

TEST_F(BlitTest, StripDrawsOneFrame) {
    const COLORREF frames[] = {RGB(10, 0, 0), RGB(0, 20, 0), RGB(0, 0, 30), RGB(255, 255, 255)};
    // Four 13 x 13 frames side by side; x / 13 picks the colour, so frame 1 covers x 13..25.
    auto strip = FilledRecord(52, 13, [&](int x, int) { return frames[x / 13]; });
    Surface dest(40, 20);
    BlitStrip(strip.get(), dest.dc, 13, 5, 26, 2);
    // Frame 1 lands as a 13 x 13 square from (5, 2) to (17, 14); (18, 2) and (5, 15) show nothing
    // beyond it.
    EXPECT_EQ(frames[1], dest.At(5, 2));
    EXPECT_EQ(frames[1], dest.At(17, 14));
    EXPECT_EQ(kBack, dest.At(18, 2));
    EXPECT_EQ(kBack, dest.At(5, 15));
    BlitStrip(strip.get(), dest.dc, 39, 20, 52, 2);  // the white frame is drawn unkeyed
    EXPECT_EQ(RGB(255, 255, 255), dest.At(20, 2));
    // Refilled so that the skipped white frame of the keyed call shows as background.
    dest.Fill(kBack);
    BlitStripKeyed(strip.get(), dest.dc, 39, 20, 52, 2);
    EXPECT_EQ(kBack, dest.At(20, 2));
}

TEST_F(BlitTest, TransposedBlittersSwapAxes) {
    // Each source pixel's red and green are its x and y, so every destination pixel names the
    // source point it came from.
    auto source = FilledRecord(52, 26, [](int x, int y) { return RGB(x, y, 7); });
    Surface dest(60, 60);
    BlitStripTransposed(source.get(), dest.dc, 13, 4, 26, 30);  // 13 x 26 area
    // The strip area is drawn 13 wide and 26 tall at (4, 30): dest (4, 30) takes source (13, 0)
    // and dest (4, 31) takes (14, 0), so source x runs down the rows.
    for (int c = 13; c < 26; ++c)
        for (int r = 0; r < 26; ++r) ASSERT_EQ(RGB(13 + r, c - 13, 7), dest.At(4 + c - 13, 30 + r)) << c << "," << r;

    dest.Fill(kBack);
    RECT rect = {18, 10, 44, 36};
    // With rectangle 18..44 by 10..36 and source origin (26, 0), source (26 + c, r) goes to (18 +
    // r, 10 + c): source x runs down, source y across.
    BlitRectTransposed(source.get(), dest.dc, &rect, 26, 0);
    for (int c = 0; c < 26; ++c)
        for (int r = 0; r < 26; ++r) ASSERT_EQ(RGB(26 + c, r, 7), dest.At(18 + r, 10 + c)) << c << "," << r;

    dest.Fill(kBack);
    // The plain copy keeps the axes: source (26 + c, r) goes to (18 + c, 10 + r).
    BlitRect(source.get(), dest.dc, &rect, 26, 0);
    for (int c = 0; c < 26; ++c)
        for (int r = 0; r < 26; ++r) ASSERT_EQ(RGB(26 + c, r, 7), dest.At(18 + c, 10 + r)) << c << "," << r;
    EXPECT_EQ(kBack, dest.At(44, 10));
}

// On a rectangle 30 wide and 10 tall: BlitRect fills exactly it; the transposed blitter
// reads the same 30 x 10 source area and writes it 10 wide and 30 tall.
TEST_F(BlitTest, RectangleBlittersOnANonSquareRectangle) {
    auto source = FilledRecord(52, 26, [](int x, int y) { return RGB(x, y, 9); });
    Surface dest(80, 80);
    dest.Fill(kBack);
    RECT rect = {18, 10, 48, 20};
    // Inside, dest (x, y) takes source (5 + x - 18, 3 + y - 10); the far corner (47, 19) reads
    // (34, 12).
    BlitRect(source.get(), dest.dc, &rect, 5, 3);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            bool inside = x >= 18 && x < 48 && y >= 10 && y < 20;
            ASSERT_EQ(inside ? RGB(5 + x - 18, 3 + y - 10, 9) : kBack, dest.At(x, y)) << x << "," << y;
        }
    dest.Fill(kBack);
    // Dest (x, y) takes source (5 + y - 10, 3 + x - 18); the bottom-left pixel (18, 39) reads
    // source (34, 3), a corner of the area BlitRect read.
    BlitRectTransposed(source.get(), dest.dc, &rect, 5, 3);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            bool inside = x >= 18 && x < 28 && y >= 10 && y < 40;  // (left + r, top + c)
            ASSERT_EQ(inside ? RGB(5 + y - 10, 3 + x - 18, 9) : kBack, dest.At(x, y)) << x << "," << y;
        }
}

}  // namespace

namespace {

// The blitters' direct path (the picture's pixels read, the back buffer's written) against
// GetPixel and SetPixelV: the same input, every pixel of the result the same, the keyed
// white skipped, what lies outside the picture or the surface handled alike.
TEST(BlitPixels, ThroughPixelsEveryBlitterDrawsWhatGetPixelAndSetPixelDraw) {
    // This test has no fixture, so it empties the cache itself.
    g_bitmapCache.Reset();
    const int w = 23, h = 17;
    Surface picture(w, h, RGB(255, 0, 255), 32);
    // The surface was just filled through GDI; flushing the queued drawing first keeps that fill
    // from landing after the direct writes below.
    GdiFlush();
    DWORD* p = (DWORD*)picture.bits;
    // Every seventh pixel is pure white so the keyed blitters skip some; the rest get scattered
    // 24-bit colours so a misplaced pixel shows up.
    for (int i = 0; i < w * h; ++i) p[i] = i % 7 == 0 ? 0xFFFFFF : (DWORD)(i * 2654435761u) & 0xFFFFFF;
    // The record is built by hand over the surface's own DC, bitmap and bits, outside the cache.
    JBitmap record;
    record.width = w;
    record.height = h;
    record.memDC = picture.dc;
    record.bitmap = picture.bitmap;
    record.pixels = p;
    JBitmap pattern(kPatternId, GetModuleHandleA(nullptr), nullptr);
    // Draws one fixed scene: direct picks the path, and g_pixelTarget hands the pixel path the
    // destination's DC, bits and size.
    auto draw = [&](bool direct) {
        Surface dest(64, 56, RGB(255, 0, 255), 32);
        g_blitUsesPixels = direct;
        g_pixelTarget = {dest.dc, (DWORD*)dest.bits, dest.width, dest.height};
        RECT all = {0, 0, 64, 56};
        TileBitmap(&pattern, dest.dc, &all);  // drawn by GDI just before: flushed first
        BlitKeyed(&record, dest.dc, 5, 4, 1, 1);
        // The pictures at (-10, -3) and (50, 45) hang over the top-left and bottom-right of the 64
        // x 56 surface, and the transposed copy of beyond reads past the 23 x 17 picture, so both
        // paths must clip alike.
        BlitKeyed(&record, dest.dc, -10, -3, 0, 0);
        BlitKeyed(&record, dest.dc, 50, 45, 0, 0);
        BlitStrip(&record, dest.dc, 3, 30, 12, 30);
        BlitStripKeyed(&record, dest.dc, 6, 40, 20, 2);
        BlitStripTransposed(&record, dest.dc, 2, 30, 14, 42);
        RECT inside = {2, 24, 22, 50}, beyond = {30, 2, 62, 20};
        BlitRect(&record, dest.dc, &inside, 8, 6);
        BlitRectTransposed(&record, dest.dc, &beyond, 3, 1);
        std::vector<COLORREF> out;
        // Both runs read back through GetPixel with the top byte masked, so only the drawing path
        // differs.
        for (int y = 0; y < dest.height; ++y)
            for (int x = 0; x < dest.width; ++x) out.push_back(GetPixel(dest.dc, x, y) & 0xFFFFFF);
        // The globals go back to no target and the pixel path for whatever runs next.
        g_pixelTarget = {};
        g_blitUsesPixels = true;
        return out;
    };
    std::vector<COLORREF> throughGdi = draw(false), throughPixels = draw(true);
    ASSERT_EQ(throughGdi.size(), throughPixels.size());
    // The failure message turns the flat index back into x, y on the 64-wide surface.
    for (size_t i = 0; i < throughGdi.size(); ++i)
        ASSERT_EQ(throughGdi[i], throughPixels[i]) << "pixel " << i % 64 << "," << i / 64;
    record.memDC = nullptr;  // the surface's, not the cache's
    record.bitmap = nullptr;
}

}  // namespace
