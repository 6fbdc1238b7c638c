// Copies from a JBitmap's memory DC into a destination DC. TileBitmap uses BitBlt; the
// others go pixel by pixel (GetPixel, then SetPixelV or SetPixel), which lets them key out
// pure white, draw one frame of a strip and swap axes. A record without a memory DC draws
// black in every per-pixel pattern and nothing when tiled. None of them clips.
#pragma once

#include <windows.h>

#include "skin/bitmap_cache.h"

constexpr COLORREF kKeyColour = 0xFFFFFF;

// The back buffer's pixels (0x00RRGGBB, top row first), which a blitter drawing on its DC
// writes directly instead of through SetPixelV; set while a skin window is attached.
struct PixelTarget {
    HDC dc;
    DWORD* pixels;
    int width, height;
};
extern PixelTarget g_pixelTarget;

// Whether the blitters read a picture that has its pixels at hand, and write the back
// buffer, directly instead of through GetPixel and SetPixelV: the same pixels, four times
// as many at 200 %. Off only to compare the two.
extern bool g_blitUsesPixels;

// Column drawn at step i of a centre-out walk over width columns: width/2, width/2 - 1,
// width/2 + 1, width/2 - 2, ...
int CentreOutColumn(int width, int i);

// Covers [left, right) x [top, bottom) with copies on a grid anchored at (0, 0): pixel (X, Y)
// gets bitmap pixel (X mod width, Y mod height), so separately tiled rectangles join.
void TileBitmap(const JBitmap* record, HDC dest, const RECT* rect);

// Whole bitmap at (x + dx, y + dy), columns centre-out, white skipped (SetPixelV).
void BlitKeyed(const JBitmap* record, HDC dest, int x, int y, int dx, int dy);

// Whole bitmap at (x, y), columns centre-out, white skipped, with SetPixel: drawn onto a
// window it grows from its middle column outwards.
void BlitKeyedDirect(const JBitmap* record, HDC dest, int x, int y);

// Columns [first, end) over the full height to (destX, destY).
void BlitStrip(const JBitmap* record, HDC dest, int first, int destX, int end, int destY);
void BlitStripKeyed(const JBitmap* record, HDC dest, int first, int destX, int end, int destY);

// As BlitStrip, reading the source with its axes swapped: destination (k, r) comes from
// source (first + r, k).
void BlitStripTransposed(const JBitmap* record, HDC dest, int first, int destX, int end, int destY);

// Source area at (srcX, srcY) of the rectangle's size into the rectangle.
void BlitRect(const JBitmap* record, HDC dest, const RECT* rect, int srcX, int srcY);

// As BlitRect, writing source offset (c, r) to (left + r, top + c).
void BlitRectTransposed(const JBitmap* record, HDC dest, const RECT* rect, int srcX, int srcY);
