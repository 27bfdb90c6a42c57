#pragma once
// True-colour pixel arrays written to and read from RastPorts, clipped like
// every other drawing call. Arrays are the caller's; src_mod/dst_mod are their
// bytes per row. (src_x, src_y) is the first pixel used in the array.

#include "platform/base/Types.h"

struct RastPort;

// Pixel formats of arrays.
// Formats with alpha store it as given (WritePixelArray copies; blending is
// WritePixelArrayAlpha's); the others write opaque pixels.
constexpr ULONG RECTFMT_RGB = 0x31;    // 3 bytes: R, G, B
constexpr ULONG RECTFMT_RGBA = 0x32;   // 4 bytes: R, G, B, A
constexpr ULONG RECTFMT_ARGB = 0x33;   // 4 bytes: A, R, G, B
constexpr ULONG RECTFMT_ARGB32 = 0x34; // native uint32_t 0xAARRGGBB
constexpr ULONG RECTFMT_GREY8 = 0x35;  // 1 byte grey

// Returns the number of pixels written (or read); 0 for an unknown format.
ULONG WritePixelArray(CONST_APTR src, LONG src_x, LONG src_y, ULONG src_mod, RastPort *rp, LONG dst_x, LONG dst_y,
                      LONG width, LONG height, ULONG format);
ULONG ReadPixelArray(APTR dst, LONG dst_x, LONG dst_y, ULONG dst_mod, RastPort *rp, LONG src_x, LONG src_y,
                     LONG width, LONG height, ULONG format);

// Blends native 0xAARRGGBB pixels over the destination by their alpha times
// global_alpha (0xFFFFFFFF: the pixels' own alpha; the top 8 bits are used).
// Over an opaque pixel the result is opaque; over a translucent one (a new,
// transparent surface) alpha is composed too, so copying an alpha picture
// into a new surface this way keeps its alpha.
ULONG WritePixelArrayAlpha(CONST_APTR src, LONG src_x, LONG src_y, ULONG src_mod, RastPort *rp, LONG dst_x,
                           LONG dst_y, LONG width, LONG height, ULONG global_alpha);

// Fills a rectangle with one 0xRRGGBB colour, ignoring pens, mode and pattern.
ULONG FillPixelArray(RastPort *rp, LONG x, LONG y, LONG width, LONG height, ULONG rgb);

// Scales an array of src_width x src_height (nearest neighbour) into
// dst_width x dst_height at (dst_x, dst_y).
LONG ScalePixelArray(CONST_APTR src, LONG src_width, LONG src_height, ULONG src_mod, RastPort *rp, LONG dst_x,
                     LONG dst_y, LONG dst_width, LONG dst_height, ULONG format);
