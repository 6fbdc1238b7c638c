// Drawing surfaces and records for the toolkit tests: 24-bit DIB sections in memory DCs
// whose pixels are read back, and blank cache bitmaps filled pixel by pixel.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>

#include "skin/bitmap_cache.h"

constexpr int kPatternId = 7;  // tests/skin/data/pattern.bmp

inline COLORREF PatternColour(int x, int y) { return RGB(x * 8, y * 8, 0x40); }

// A top-down DIB section (24-bit, or 32-bit as the back buffer) selected into a memory DC.
class Surface {
public:
    Surface(int width, int height, COLORREF fill = RGB(255, 0, 255), int bitCount = 24)
        : width(width), height(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = (WORD)bitCount;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
        Fill(fill);
    }
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void Fill(COLORREF colour) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) SetPixelV(dc, x, y, colour);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
    int width, height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    void* bits = nullptr;
};

// A blank cache bitmap of width x height (no resource under the id's low 16 bits),
// painted with paint(x, y).
inline std::unique_ptr<JBitmap> FilledRecord(int width, int height, std::function<COLORREF(int, int)> paint,
                                             int tag = 0) {
    HDC screen = GetDC(nullptr);
    UINT id = (UINT)(height << 16) | (UINT)width | (UINT)(tag << 10);
    auto record = std::make_unique<JBitmap>(id, GetModuleHandleA(nullptr), screen);
    ReleaseDC(nullptr, screen);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) SetPixelV(record->memDC, x, y, paint(x, y));
    return record;
}
