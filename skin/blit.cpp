#include "skin/blit.h"

namespace {
COLORREF SourcePixel(const JBitmap* record, int x, int y) {
    return record->memDC ? (GetPixel(record->memDC, x, y) & 0xFFFFFF) : 0;
}

// Keyed blitters skip white only when there is a source to read.
bool Skipped(const JBitmap* record, COLORREF colour) { return record->memDC && colour == kKeyColour; }

void StripCopy(const JBitmap* record, HDC dest, int first, int destX, int end, int destY, bool keyed) {
    for (int c = first; c < end; ++c) {
        for (int r = 0; r < record->height; ++r) {
            COLORREF colour = SourcePixel(record, c, r);
            if (keyed && Skipped(record, colour)) continue;
            SetPixelV(dest, destX + c - first, destY + r, colour);
        }
    }
}

void RectCopy(const JBitmap* record, HDC dest, const RECT* rect, int srcX, int srcY, bool transposed) {
    for (int c = 0; c < rect->right - rect->left; ++c) {
        for (int r = 0; r < rect->bottom - rect->top; ++r) {
            COLORREF colour = SourcePixel(record, srcX + c, srcY + r);
            if (transposed)
                SetPixelV(dest, rect->left + r, rect->top + c, colour);
            else
                SetPixelV(dest, rect->left + c, rect->top + r, colour);
        }
    }
}
}  // namespace

int CentreOutColumn(int width, int i) { return width / 2 + ((i / 2) ^ -(i & 1)); }

void TileBitmap(const JBitmap* record, HDC dest, const RECT* rect) {
    if (!record->memDC || record->width <= 0 || record->height <= 0) return;
    int column = 0, row = 0;
    do {
        int w = record->width, h = record->height;
        int x = w * column, y = h * row, srcX = 0, srcY = 0, copyW = w, copyH = h;
        if (x < rect->left) {
            x = rect->left;
            srcX = rect->left % w;
        }
        if (y < rect->top) {
            y = rect->top;
            srcY = rect->top % h;
        }
        if (x + w > rect->right) copyW = rect->right - x;
        if (y + h > rect->bottom) copyH = rect->bottom - y;
        BitBlt(dest, x, y, copyW, copyH, record->memDC, srcX, srcY, SRCCOPY);
        if (w * ++column > rect->right) {
            ++row;
            column = 0;
        }
    } while (record->height * row <= rect->bottom);
}

void BlitKeyed(const JBitmap* record, HDC dest, int x, int y, int dx, int dy) {
    for (int i = 0; i < record->width; ++i) {
        int s = CentreOutColumn(record->width, i);
        for (int r = 0; r < record->height; ++r) {
            COLORREF colour = SourcePixel(record, s, r);
            if (!Skipped(record, colour)) SetPixelV(dest, x + s + dx, y + r + dy, colour);
        }
    }
}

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
    for (int c = first; c < end; ++c)
        for (int r = 0; r < record->height; ++r)
            SetPixelV(dest, destX + c - first, destY + r, SourcePixel(record, first + r, c - first));
}

void BlitRect(const JBitmap* record, HDC dest, const RECT* rect, int srcX, int srcY) {
    RectCopy(record, dest, rect, srcX, srcY, false);
}

void BlitRectTransposed(const JBitmap* record, HDC dest, const RECT* rect, int srcX, int srcY) {
    RectCopy(record, dest, rect, srcX, srcY, true);
}
