/*
 * Loads skin art from PNG resources through WIC and turns it into a bitmap at the window's DPI.
 * ArtSetFor maps the DPI to one of three resource sets (types "PNG100", "PNG150", "PNG200").
 * LoadArt decodes the chosen picture, takes the base size from the 100 set, and sizes the result
 * at base × dpi / 96, copying the pixels straight when they already match and resampling
 * otherwise. ResizePicture averages by covered area and keeps white as a transparency key, never
 * mixing it into colours. The WIC factory is created once and kept for the process.
 */
#include "dialog/art.h"

#include <wincodec.h>

#include "deploy/system_library.h"
#include "dialog/shell_calls.h"
#include "skin/bitmap_cache.h"

namespace {

// The first version of the factory, which every Windows from 7 on has.
const CLSID kFactoryClass = {0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
const IID kFactoryInterface = {0xec5ec8a9, 0xc395, 0x4314, {0x9c, 0x77, 0x54, 0xd7, 0xa9, 0x35, 0xff, 0x70}};
const GUID kBgr32 = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0e}};
// Bound on each side; at 4096 × 4096 the 4-byte buffer size still fits the UINT it is computed in.
constexpr UINT kLargestSide = 4096;
constexpr DWORD kKey = 0xFFFFFF;

IWICImagingFactory* Factory() {
    static IWICImagingFactory* factory = nullptr;
    static bool tried = false;
    // tried makes a failed creation final: later calls return null without trying again.
    if (tried) return factory;
    tried = true;
    auto create = SystemProc<decltype(&CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
    if (!StartCom() || !create ||
        FAILED(create(kFactoryClass, nullptr, CLSCTX_INPROC_SERVER, kFactoryInterface, (void**)&factory)))
        factory = nullptr;
    return factory;
}

template <typename T>
void Release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// One PNG picture of the art, decoded to 0x00RRGGBB pixels, top row first.
struct Picture {
    DWORD* pixels = nullptr;
    UINT width = 0;
    UINT height = 0;
    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() {
        if (pixels) HeapFree(GetProcessHeap(), 0, pixels);
    }
};

// The picture of resource id in the set's resource type; only its size when sizeOnly.
bool Decode(HINSTANCE instance, UINT id, int set, Picture* out, bool sizeOnly) {
    wchar_t type[8];
    // Example: set 150 looks in resource type "PNG150".
    wsprintfW(type, L"PNG%d", set);
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), type);
    DWORD size = found ? SizeofResource(instance, found) : 0;
    HGLOBAL block = size ? LoadResource(instance, found) : nullptr;
    BYTE* bytes = block ? (BYTE*)LockResource(block) : nullptr;
    // Each step runs only when the one before found something; any gap ends in false.
    IWICImagingFactory* factory = bytes ? Factory() : nullptr;
    if (!factory) return false;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    // The chain stops at the first failure; zero sides and sides over kLargestSide fail, though
    // width and height may already be set.
    bool ok = SUCCEEDED(factory->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromMemory(bytes, size)) &&
              SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
              SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&out->width, &out->height)) &&
              out->width && out->height && out->width <= kLargestSide && out->height <= kLargestSide;
    // A size-only call stops here, without a pixel buffer.
    if (ok && !sizeOnly) {
        const UINT stride = out->width * 4, bytesNeeded = stride * out->height;
        out->pixels = (DWORD*)HeapAlloc(GetProcessHeap(), 0, bytesNeeded);
        ok = out->pixels && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
             SUCCEEDED(converter->Initialize(frame, kBgr32, WICBitmapDitherTypeNone, nullptr, 0.0,
                                             WICBitmapPaletteTypeCustom)) &&
             SUCCEEDED(converter->CopyPixels(nullptr, stride, bytesNeeded, (BYTE*)out->pixels));
        // The converter fills the top byte; clearing it lets pixels compare equal to the key.
        for (UINT i = 0; ok && i < out->width * out->height; ++i)
            out->pixels[i] &= 0xFFFFFF;
    }
    // Everything is released on success and failure alike.
    Release(converter);
    Release(frame);
    Release(decoder);
    Release(stream);
    return ok;
}

// The source pixels [first, last] that cover output pixel i of count, each with its share:
// output pixel i spans source [i * source, (i + 1) * source) in units of 1/count pixel.
struct Span {
    int first, last;
    // The overlap, in 1/count units, of source pixel s ([s*count, (s+1)*count)) with output pixel
    // i; example source 3, count 2, i 0: s 0 weighs 2 and s 1 weighs 1, summing to source.
    int Weight(int s, int i, int source, int count) const {
        int from = i * source, to = (i + 1) * source;
        int start = s * count, end = (s + 1) * count;
        return (end < to ? end : to) - (start > from ? start : from);
    }
    // Example source 3, count 2, i 1: first 3/2 = 1, last (6-1)/2 = 2.
    static Span Of(int i, int source, int count) { return {i * source / count, ((i + 1) * source - 1) / count}; }
};

}  // namespace

int ArtSetFor(int dpi) {
    // Example: 96 gives 100, 120 and 144 give 150, 192 gives 200.
    if (dpi <= 96) return 100;
    if (dpi <= 144) return 150;
    return 200;
}

void ResizePicture(const DWORD* source, int sourceWidth, int sourceHeight, DWORD* out, int width, int height) {
    for (int y = 0; y < height; ++y) {
        Span rows = Span::Of(y, sourceHeight, height);
        for (int x = 0; x < width; ++x) {
            Span columns = Span::Of(x, sourceWidth, width);
            ULONGLONG red = 0, green = 0, blue = 0, colourWeight = 0, keyWeight = 0;
            for (int sy = rows.first; sy <= rows.last; ++sy) {
                int wy = rows.Weight(sy, y, sourceHeight, height);
                for (int sx = columns.first; sx <= columns.last; ++sx) {
                    // A weight is the product of the row and column overlaps; the weights of one
                    // output pixel sum to sourceWidth × sourceHeight.
                    ULONGLONG w = (ULONGLONG)wy * columns.Weight(sx, x, sourceWidth, width);
                    DWORD p = source[sy * sourceWidth + sx] & 0xFFFFFF;
                    if (p == kKey) {
                        keyWeight += w;
                        continue;
                    }
                    red += w * (p >> 16);
                    green += w * ((p >> 8) & 0xFF);
                    blue += w * (p & 0xFF);
                    colourWeight += w;
                }
            }
            DWORD& o = out[y * width + x];
            // The key wins only with more weight than colour; a tie keeps the colour, so halving a
            // 2×2 block with one white pixel gives the average of the other three.
            if (keyWeight > colourWeight || colourWeight == 0) {
                o = kKey;
                continue;
            }
            // Adding half before dividing rounds each channel to the nearest value.
            const ULONGLONG half = colourWeight / 2;
            o = (DWORD)((red + half) / colourWeight) << 16 | (DWORD)((green + half) / colourWeight) << 8 |
                (DWORD)((blue + half) / colourWeight);
            // Never white by rounding: white is the key.
            if (o == kKey) o = 0xFEFEFE;
        }
    }
}

HBITMAP LoadArt(HINSTANCE instance, UINT id, int dpi, SIZE* base) {
    const int set = ArtSetFor(dpi);
    Picture picture;
    if (!Decode(instance, id, set, &picture, false)) return nullptr;
    Picture original;
    // The base size always comes from the 100 set, so layout does not depend on which set was
    // decoded.
    if (set == 100) {
        base->cx = (LONG)picture.width;
        base->cy = (LONG)picture.height;
    } else {
        // Only the size of the 100 picture is needed here.
        if (!Decode(instance, id, 100, &original, true)) return nullptr;
        base->cx = (LONG)original.width;
        base->cy = (LONG)original.height;
    }
    // Example: base 200×100 at 144 DPI gives 300×150; at 120 DPI it gives 250×125, resampled from
    // the 150 set.
    const int width = MulDiv(base->cx, dpi, 96), height = MulDiv(base->cy, dpi, 96);
    if (width <= 0 || height <= 0 || width > (int)kLargestSide || height > (int)kLargestSide) return nullptr;
    void* bits = nullptr;
    HBITMAP bitmap = CreateTopDownBitmap(nullptr, width, height, &bits);
    if (!bitmap) return nullptr;
    // The straight copy needs the bitmap rows to be 32-bit, top row first and unpadded, as the
    // picture's are.
    if (width == (int)picture.width && height == (int)picture.height)
        CopyMemory(bits, picture.pixels, (SIZE_T)width * height * 4);
    else
        ResizePicture(picture.pixels, (int)picture.width, (int)picture.height, (DWORD*)bits, width, height);
    GdiFlush();
    return bitmap;
}
