/*
 * Copies skin pictures onto a device context pixel by pixel, with variants that skip the key
 * colour, take a column range or swap axes. Reads go through SourcePixel and writes through Put.
 * While g_blitUsesPixels is set, they use a record's 32-bit pixels and, when the destination is
 * g_pixelTarget's DC, that target's pixel buffer; otherwise they use GetPixel and SetPixelV. Both
 * paths give the same colours, including white outside the source.
 */
#include "skin/blit.h"

bool g_blitUsesPixels = true;
PixelTarget g_pixelTarget;

namespace {
COLORREF SourcePixel(const JBitmap* record, int x, int y) {
    if (record->pixels && g_blitUsesPixels) {
        // What GetPixel gives: the colour as a COLORREF, and outside the picture
        // CLR_INVALID, of which the low 24 bits are white.
        if (x < 0 || y < 0 || x >= record->width || y >= record->height) return 0xFFFFFF;
        DWORD p = record->pixels[(size_t)y * record->width + x];
        // Swaps red and blue: 0x00RRGGBB in memory becomes a COLORREF's 0x00BBGGRR.
        return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
    }
    // Without a DC there is nothing to read, so the colour is black.
    return record->memDC ? (GetPixel(record->memDC, x, y) & 0xFFFFFF) : 0;
}

// Whether a blitter writes dest's pixels directly: the back buffer's DC. What GDI was still
// to draw there is drawn first.
bool Direct(HDC dest) {
    if (!g_blitUsesPixels || !dest || dest != g_pixelTarget.dc || !g_pixelTarget.pixels) return false;
    // Pending GDI calls on the buffer are flushed first, so their output is in memory before the
    // direct writes go over it.
    GdiFlush();
    return true;
}

// SetPixelV's effect: the colour at the point, nothing outside the surface.
void Put(bool direct, HDC dest, int x, int y, COLORREF colour) {
    if (!direct) {
        SetPixelV(dest, x, y, colour);
        return;
    }
    // Direct writes clip to the target's size here; the GDI path leaves clipping to SetPixelV.
    if (x < 0 || y < 0 || x >= g_pixelTarget.width || y >= g_pixelTarget.height) return;
    g_pixelTarget.pixels[(size_t)y * g_pixelTarget.width + x] =
        (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

// Keyed blitters skip white only when there is a source to read.
bool Skipped(const JBitmap* record, COLORREF colour) { return record->memDC && colour == kKeyColour; }

void StripCopy(const JBitmap* record, HDC dest, int first, int destX, int end, int destY, bool keyed) {
    const bool direct = Direct(dest);
    for (int c = first; c < end; ++c) {
        for (int r = 0; r < record->height; ++r) {
            COLORREF colour = SourcePixel(record, c, r);
            if (keyed && Skipped(record, colour)) continue;
            Put(direct, dest, destX + c - first, destY + r, colour);
        }
    }
}

void RectCopy(const JBitmap* record, HDC dest, const RECT* rect, int srcX, int srcY, bool transposed) {
    const bool direct = Direct(dest);
    for (int c = 0; c < rect->right - rect->left; ++c) {
        for (int r = 0; r < rect->bottom - rect->top; ++r) {
            COLORREF colour = SourcePixel(record, srcX + c, srcY + r);
            if (transposed)
                Put(direct, dest, rect->left + r, rect->top + c, colour);
            else
                Put(direct, dest, rect->left + c, rect->top + r, colour);
        }
    }
}
}  // namespace

// Visits the columns from the middle outward, each once. For width 5, i = 0..4 gives 2, 1, 3, 0,
// 4, because an odd i turns i/2 into -(i/2) - 1.
int CentreOutColumn(int width, int i) { return width / 2 + ((i / 2) ^ -(i & 1)); }

void TileBitmap(const JBitmap* record, HDC dest, const RECT* rect) {
    // A zero width or height would divide by zero in the modulo below, and the column test would
    // never end the loop.
    if (!record->memDC || record->width <= 0 || record->height <= 0) return;
    int column = 0, row = 0;
    do {
        int w = record->width, h = record->height;
        int x = w * column, y = h * row, srcX = 0, srcY = 0, copyW = w, copyH = h;
        if (x < rect->left) {
            x = rect->left;
            // A tile that starts left of the rect is moved to its edge, and the source shifts by
            // the rect's left edge modulo the tile width.
            srcX = rect->left % w;
        }
        if (y < rect->top) {
            y = rect->top;
            srcY = rect->top % h;
        }
        if (x + w > rect->right) copyW = rect->right - x;
        if (y + h > rect->bottom) copyH = rect->bottom - y;
        BitBlt(dest, x, y, copyW, copyH, record->memDC, srcX, srcY, SRCCOPY);
        // Tiles sit on a grid that starts at 0,0. With width 10 and right 25, columns at 0, 10 and
        // 20 are drawn (the last one 5 wide), and then the next row starts.
        if (w * ++column > rect->right) {
            ++row;
            column = 0;
        }
    } while (record->height * row <= rect->bottom);
}

void BlitKeyed(const JBitmap* record, HDC dest, int x, int y, int dx, int dy) {
    const bool direct = Direct(dest);
    for (int i = 0; i < record->width; ++i) {
        int s = CentreOutColumn(record->width, i);
        for (int r = 0; r < record->height; ++r) {
            COLORREF colour = SourcePixel(record, s, r);
            if (!Skipped(record, colour)) Put(direct, dest, x + s + dx, y + r + dy, colour);
        }
    }
}

// Unlike BlitKeyed, this always writes through GDI's SetPixel, never the pixel buffer, and takes
// no extra offset.
void BlitKeyedDirect(const JBitmap* record, HDC dest, int x, int y) {
    for (int i = 0; i < record->width; ++i) {
        int s = CentreOutColumn(record->width, i);
        for (int r = 0; r < record->height; ++r) {
            COLORREF colour = SourcePixel(record, s, r);
            if (!Skipped(record, colour)) SetPixel(dest, x + s, y + r, colour);
        }
    }
}

void BlitStrip(const JBitmap* record, HDC dest, int first, int destX, int end, int destY) {
    StripCopy(record, dest, first, destX, end, destY, false);
}

void BlitStripKeyed(const JBitmap* record, HDC dest, int first, int destX, int end, int destY) {
    StripCopy(record, dest, first, destX, end, destY, true);
}

void BlitStripTransposed(const JBitmap* record, HDC dest, int first, int destX, int end, int destY) {
    const bool direct = Direct(dest);
    for (int c = first; c < end; ++c)
        for (int r = 0; r < record->height; ++r)
            Put(direct, dest, destX + c - first, destY + r, SourcePixel(record, first + r, c - first));
}

void BlitRect(const JBitmap* record, HDC dest, const RECT* rect, int srcX, int srcY) {
    RectCopy(record, dest, rect, srcX, srcY, false);
}

// Destination (left + r, top + c) takes source (srcX + c, srcY + r).
void BlitRectTransposed(const JBitmap* record, HDC dest, const RECT* rect, int srcX, int srcY) {
    RectCopy(record, dest, rect, srcX, srcY, true);
}
