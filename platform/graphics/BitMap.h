#pragma once
// Bitmaps. A bitmap of depth 1 is a single bit plane (a mask or template):
// one bit a pixel, bit 7 of a byte leftmost, rows padded to 16 pixels, so
// BytesPerRow = 2 * ((width + 15) / 16). Any other depth is a true-colour
// surface: one uint32_t a pixel, 0xAARRGGBB in native byte order (the layout
// of SDL_PIXELFORMAT_ARGB8888), Planes[0] pointing at the first pixel and
// BytesPerRow = 4 * the row stride in pixels. Drawing with pens and text
// writes alpha 0xFF; copies (minterm 0xC0, scaling, pixel arrays with alpha)
// keep the source's alpha; windows show every pixel as opaque.
//
// Threads: any thread may allocate, free and draw into a bitmap it owns;
// one bitmap is drawn by one thread at a time.

#include "platform/base/Types.h"

using PLANEPTR = UBYTE *;

// Flags of AllocBitMap and BMA_FLAGS.
constexpr ULONG BMF_CLEAR = 0x0100;        // accepted; new bitmaps are always 0 (surfaces: transparent black)
constexpr ULONG BMF_DISPLAYABLE = 0x0200;  // accepted; every surface can be shown
constexpr ULONG BMF_INTERLEAVED = 0x0400;  // accepted; never reported (planes are separate)
constexpr ULONG BMF_STANDARD = 0x0800;     // accepted
constexpr ULONG BMF_MINPLANES = 0x1000;    // accepted
constexpr ULONG BMF_SURFACE = 0x2000;      // reported: 32-bit true-colour pixels
constexpr ULONG BMF_WRAPPED = 0x4000;      // reported: pixel memory belongs to someone else

// Attributes of GetBitMapAttr.
constexpr ULONG BMA_HEIGHT = 0x51;
constexpr ULONG BMA_DEPTH = 0x52;
constexpr ULONG BMA_WIDTH = 0x53;
constexpr ULONG BMA_FLAGS = 0x54;

// Attributes of GetCyberMapAttr.
constexpr ULONG CYBRMATTR_XMOD = 0x61;     // bytes per row
constexpr ULONG CYBRMATTR_BPPIX = 0x62;    // bytes per pixel (4 for surfaces, 0 for planes)
constexpr ULONG CYBRMATTR_WIDTH = 0x63;
constexpr ULONG CYBRMATTR_HEIGHT = 0x64;
constexpr ULONG CYBRMATTR_DEPTH = 0x65;
constexpr ULONG CYBRMATTR_ISCYBERGFX = 0x66;  // 1 for surfaces
constexpr ULONG CYBRMATTR_PIXFMT = 0x67;      // PIXFMT_ARGB32 for surfaces
constexpr ULONG PIXFMT_ARGB32 = 0x71;

struct BitMap {
    ULONG BytesPerRow;
    ULONG Rows;
    ULONG Flags;
    ULONG Depth;
    PLANEPTR Planes[8];
    ULONG Width;     // in pixels
    ULONG Pad;
};

// A new bitmap of width x height. depth 1 gives a bit plane; any other depth
// (or a surface friend) gives a surface. friend_bitmap may be NULL; a
// surface friend makes the result a surface of the friend's depth when depth
// is 0. Sizes of 0 or above 32767 (and memory failure) give NULL.
[[nodiscard]] BitMap *AllocBitMap(ULONG width, ULONG height, ULONG depth, ULONG flags, const BitMap *friend_bitmap);

// Frees a bitmap from AllocBitMap or Graphics_WrapBitMap (wrapped memory is
// left alone). NULL is ignored.
void FreeBitMap(BitMap *bitmap);

// BMA_WIDTH, BMA_HEIGHT, BMA_DEPTH or BMA_FLAGS; 0 for an unknown attribute
// or a NULL bitmap.
ULONG GetBitMapAttr(const BitMap *bitmap, ULONG attribute);

// Fills in a bitmap record of the caller's without plane memory (Planes left
// NULL) for planes the caller provides. depth 1 rows are padded to 16 bits,
// other depths describe a surface of 4 bytes a pixel. Not for FreeBitMap.
void InitBitMap(BitMap *bitmap, ULONG depth, ULONG width, ULONG height);

// A surface over outside pixel memory (a window's surface): stride in pixels
// (>= width). The caller keeps the memory alive while the bitmap is used and
// frees the bitmap with FreeBitMap (the memory stays the caller's). NULL on
// bad sizes or when pixels is NULL.
[[nodiscard]] BitMap *Graphics_WrapBitMap(uint32_t *pixels, ULONG width, ULONG height, ULONG stride);

// Points a wrapped surface at new memory and size (after a window resize).
// Returns FALSE (and changes nothing) for a bitmap that is not wrapped or bad
// arguments.
BOOL Graphics_RewrapBitMap(BitMap *bitmap, uint32_t *pixels, ULONG width, ULONG height, ULONG stride);

// One of the CYBRMATTR_ values; 0 for an unknown attribute or NULL.
ULONG GetCyberMapAttr(const BitMap *bitmap, ULONG attribute);

// Drawing is synchronous; kept for callers that wait for the blitter.
inline void WaitBlit() {}

// Helpers for pixel access of surfaces (no checks).
inline uint32_t *Graphics_SurfaceRow(const BitMap *bitmap, LONG y)
{
    return reinterpret_cast<uint32_t *>(bitmap->Planes[0] + static_cast<size_t>(y) * bitmap->BytesPerRow);
}
inline bool Graphics_IsSurface(const BitMap *bitmap) { return (bitmap->Flags & BMF_SURFACE) != 0; }
