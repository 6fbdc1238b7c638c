// The dialog's pictures: PNG art drawn for 100, 150 and 200 % display scale, decoded by the
// system's Windows Imaging Component.
#pragma once

#include <windows.h>

// The art set for a DPI: the one drawn at or above its scale (100, 150 or 200).
int ArtSetFor(int dpi);

// The picture of resource id for the DPI as a 32-bit top-down DIB section, and its size at
// 96 DPI in *base: the set's picture as it is at 96, 144 and 192 DPI, else reduced once to
// the scaled size (keyed white never blended in). Null when the art or WIC is missing.
HBITMAP LoadArt(HINSTANCE instance, UINT id, int dpi, SIZE* base);

// Reduces (or enlarges) a 32-bit picture to width x height by the share of each source
// pixel in each output pixel; white is the key, never mixed with a colour: an output pixel
// is white when white covers more than half of it, else the mean of its other pixels.
void ResizePicture(const DWORD* source, int sourceWidth, int sourceHeight, DWORD* out, int width, int height);
