// Bitmaps of the skin, loaded once per id and shared by reference count.
#pragma once

#include <windows.h>

// One loaded picture: a memory DC with the bitmap selected, and its size.
struct JBitmap {
    int width = 0;
    int height = 0;
    HDC memDC = nullptr;
    int loadResult = 0;  // what AcquireBitmap returned: 0 shared, 1 newly made
    HBITMAP bitmap = nullptr;
    RECT frame = {0, 0, 0, 0};
    int baseWidth = 0;  // the picture's size at 96 DPI, which the layout tables are in
    int baseHeight = 0;
    const DWORD* pixels = nullptr;  // 0x00RRGGBB, top row first, when the bitmap is a 32-bit
                                    // top-down DIB section (the art): read without GetPixel

    JBitmap() = default;
    // Fills the record through AcquireBitmap.
    JBitmap(UINT id, HINSTANCE instance, HDC referenceDC, int dpi = 96);
    // Gives the cache reference back (ReleaseBitmap).
    ~JBitmap();
    JBitmap(const JBitmap&) = delete;
    JBitmap& operator=(const JBitmap&) = delete;
};

// Where pictures come from besides the bitmap resources: the art of a display scale. load
// gives the picture of the resource id for the DPI and its size at 96 DPI, or null, and
// the bitmap resource of the id is taken instead. Null: bitmap resources only.
struct PictureSource {
    HBITMAP (*load)(HINSTANCE instance, UINT id, int dpi, SIZE* base);
};
extern PictureSource g_pictures;

// A 32-bit top-down DIB section of the size (compatible with the reference DC, or the
// screen's when null), its pixels (0x00RRGGBB, top row first) in *pixels; null on failure.
HBITMAP CreateTopDownBitmap(HDC reference, int width, int height, void** pixels);

constexpr int kBitmapSlots = 50;

// Process-wide cache: parallel arrays by slot. A slot is free exactly when refCount is 0.
struct BitmapCache {
    UINT id[kBitmapSlots];
    int refCount[kBitmapSlots];
    int width[kBitmapSlots];
    int height[kBitmapSlots];
    HDC dc[kBitmapSlots];
    HBITMAP bitmap[kBitmapSlots];
    int dpi[kBitmapSlots];
    int baseWidth[kBitmapSlots];
    int baseHeight[kBitmapSlots];
    const DWORD* pixels[kBitmapSlots];
    void Reset();  // all slots free, nothing deleted (tests)
};
extern BitmapCache g_bitmapCache;

// Fills the record for id at the DPI: from the cache (returns 0) or newly made (returns 1).
// The low 16 bits of id name a picture of the picture source or a bitmap resource of
// instance; without either, a blank 24-bit bitmap of (id & 0x3FF) x ((id >> 16) & 0x3FF)
// pixels is made. New bitmaps take the lowest free slot, or stay unshared when all 50 are
// used.
int AcquireBitmap(UINT id, JBitmap* record, HINSTANCE instance, HDC referenceDC, int dpi = 96);

// Drops the record's reference (found by its DC); the last one deletes DC and bitmap.
void ReleaseBitmap(JBitmap* record);
