/*
 * Keeps the skin's loaded pictures in a fixed table of slots, so each id at a given DPI is loaded
 * once and then shared. AcquireBitmap either copies a live slot's handles into the caller's record
 * and raises its count, or loads the picture anew and claims a free slot. ReleaseBitmap finds the
 * slot by the record's memory DC and frees the handles with the last reference; JBitmap ties the
 * two calls to its lifetime.
 */
#include "skin/bitmap_cache.h"

BitmapCache g_bitmapCache;
PictureSource g_pictures;

void BitmapCache::Reset() {
    for (int i = 0; i < kBitmapSlots; ++i) {
        id[i] = 0;
        refCount[i] = 0;
    }
}

HBITMAP CreateTopDownBitmap(HDC reference, int width, int height, void** pixels) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so the first row in memory is the top one.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    *pixels = nullptr;
    return CreateDIBSection(reference, &info, DIB_RGB_COLORS, pixels, nullptr, 0);
}

JBitmap::JBitmap(UINT id, HINSTANCE instance, HDC referenceDC, int dpi) {
    loadResult = AcquireBitmap(id, this, instance, referenceDC, dpi);
}

JBitmap::~JBitmap() { ReleaseBitmap(this); }

int AcquireBitmap(UINT id, JBitmap* record, HINSTANCE instance, HDC referenceDC, int dpi) {
    BitmapCache& cache = g_bitmapCache;
    for (int i = 0; i < kBitmapSlots; ++i) {
        // The full id, size bits included, and the DPI must both match, so one resource at two
        // scales takes two slots.
        if (cache.id[i] == id && cache.refCount[i] != 0 && cache.dpi[i] == dpi) {
            record->memDC = cache.dc[i];
            record->bitmap = cache.bitmap[i];
            record->width = cache.width[i];
            record->height = cache.height[i];
            record->baseWidth = cache.baseWidth[i];
            record->baseHeight = cache.baseHeight[i];
            record->pixels = cache.pixels[i];
            cache.refCount[i]++;
            return 0;
        }
    }
    SIZE base = {0, 0};
    // Only the low 16 bits name the picture. The picture source gets the first try and reports the
    // 96-DPI size in base.
    record->bitmap = g_pictures.load ? g_pictures.load(instance, id & 0xFFFF, dpi, &base) : nullptr;
    if (!record->bitmap) {
        record->bitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(id & 0xFFFF));
        // A plain resource has no separate 96-DPI size, so base is zeroed and baseWidth and
        // baseHeight fall back to the bitmap's own size below.
        base = {0, 0};
    }
    record->memDC = CreateCompatibleDC(referenceDC);
    if (record->bitmap) {
        SelectObject(record->memDC, record->bitmap);
        BITMAP info;
        GetObjectW(record->bitmap, sizeof info, &info);
        record->width = info.bmWidth;
        record->height = info.bmHeight;
    } else {
        // Example: an id of (32 << 16) | 64 with nothing to load gives a blank bitmap 64 wide and
        // 32 high.
        record->width = id & 0x3FF;
        record->height = (id >> 16) & 0x3FF;
        BITMAPINFOHEADER header = {};
        header.biSize = sizeof header;
        header.biWidth = record->width;
        header.biHeight = -record->height;
        header.biPlanes = 1;
        header.biBitCount = 24;
        header.biCompression = BI_RGB;
        // A memory DC starts with a 1x1 monochrome bitmap; without a reference DC the
        // blank bitmap must match the screen instead.
        HDC screen = referenceDC ? nullptr : GetDC(nullptr);
        record->bitmap = CreateDIBitmap(referenceDC ? referenceDC : screen, &header, 0, nullptr, nullptr, DIB_RGB_COLORS);
        if (screen) ReleaseDC(nullptr, screen);
        SelectObject(record->memDC, record->bitmap);
    }
    record->frame = {0, 0, record->width, record->height};
    record->baseWidth = base.cx ? base.cx : record->width;
    record->baseHeight = base.cy ? base.cy : record->height;
    DIBSECTION section;
    // GetObjectW fills a whole DIBSECTION only for a DIB section. A resource bitmap or the blank
    // one made here leaves pixels as it was (null for a fresh record), and readers then fall back
    // to GetPixel.
    if (record->bitmap && GetObjectW(record->bitmap, sizeof section, &section) == sizeof section &&
        section.dsBm.bmBitsPixel == 32 && section.dsBmih.biHeight < 0 && section.dsBm.bmBits)
        record->pixels = (const DWORD*)section.dsBm.bmBits;
    // The lowest free slot takes the new bitmap. When every slot is taken, the record still works,
    // but no later call can share it.
    for (int i = 0; i < kBitmapSlots; ++i) {
        if (cache.refCount[i] == 0) {
            cache.id[i] = id;
            cache.refCount[i] = 1;
            cache.dc[i] = record->memDC;
            cache.bitmap[i] = record->bitmap;
            cache.width[i] = record->width;
            cache.height[i] = record->height;
            cache.dpi[i] = dpi;
            cache.baseWidth[i] = record->baseWidth;
            cache.baseHeight[i] = record->baseHeight;
            cache.pixels[i] = record->pixels;
            break;
        }
    }
    return 1;
}

void ReleaseBitmap(JBitmap* record) {
    BitmapCache& cache = g_bitmapCache;
    for (int i = 0; i < kBitmapSlots; ++i) {
        if (cache.refCount[i] != 0 && cache.dc[i] == record->memDC) {
            if (--cache.refCount[i] == 0) {
                // The DC goes before the bitmap, so the bitmap is no longer selected into a DC
                // when it is deleted.
                DeleteDC(record->memDC);
                DeleteObject(record->bitmap);
                cache.id[i] = 0;
            }
            return;
        }
    }
}
