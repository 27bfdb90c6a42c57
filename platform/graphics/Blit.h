#pragma once
// Copies between bitmaps and RastPorts. Minterms are the usual 8-bit
// truth tables over source (bit pattern 0xF0) and destination (0xAA):
// 0xC0 copies, 0x30 copies inverted, 0x50 inverts the destination, 0x60/0x66
// XOR, 0x80 AND, 0xE0/0xEE OR, 0x00 clears, 0xFF sets. On surfaces they apply
// to the colour bits (alpha stays 0xFF). Between a plane and a surface the
// plane's bits are 0x000000 / 0xFFFFFF. Overlapping copies within one bitmap
// are safe. Everything is clipped to both bitmaps, and for RastPorts to the
// layer's visible part.

#include "platform/base/Types.h"

struct BitMap;
struct RastPort;

// Copies w x h pixels; returns the number of planes touched (0 when clipped away).
LONG BltBitMap(const BitMap *src, LONG sx, LONG sy, BitMap *dst, LONG dx, LONG dy, LONG w, LONG h, ULONG minterm,
               ULONG mask, APTR unused);
void BltBitMapRastPort(const BitMap *src, LONG sx, LONG sy, RastPort *dst, LONG dx, LONG dy, LONG w, LONG h,
                       ULONG minterm);
// Copies between two RastPorts (also within one: scrolling a window).
void ClipBlit(RastPort *src, LONG sx, LONG sy, RastPort *dst, LONG dx, LONG dy, LONG w, LONG h, ULONG minterm);

// Copies where the mask plane has a 1 bit; leaves the rest. mask is a plane
// laid out like a one-plane bitmap as wide as src (rows of
// 2 * ((src width + 15) / 16) bytes), addressed at (sx, sy) like src.
// Minterms 0xE0 and 0xC0 copy; others combine as for BltBitMap.
void BltMaskBitMapRastPort(const BitMap *src, LONG sx, LONG sy, RastPort *dst, LONG dx, LONG dy, LONG w, LONG h,
                           ULONG minterm, const UBYTE *mask);

// Draws a one-plane template in the RastPort's pens and mode: set bits in
// the foreground (JAM1, JAM2) or inverted (COMPLEMENT), clear bits in the
// background (JAM2). src points at the row of (0, srcy); srcx is the first bit
// (0..15 or more); bytes_per_row is the template's row modulo.
void BltTemplate(const UBYTE *src, LONG srcx, LONG bytes_per_row, RastPort *dst, LONG dx, LONG dy, LONG w, LONG h);

// Scaling of bitmaps (nearest neighbour): the source rectangle of
// SrcWidth x SrcHeight is scaled by DestFactor/SrcFactor in each direction.
struct BitScaleArgs {
    UWORD bsa_SrcX, bsa_SrcY;
    UWORD bsa_SrcWidth, bsa_SrcHeight;
    UWORD bsa_XSrcFactor, bsa_YSrcFactor;
    UWORD bsa_DestX, bsa_DestY;
    UWORD bsa_DestWidth, bsa_DestHeight;  // set by BitMapScale
    UWORD bsa_XDestFactor, bsa_YDestFactor;
    BitMap *bsa_SrcBitMap;
    BitMap *bsa_DestBitMap;
    ULONG bsa_Flags;  // unused
};
// Scales; both bitmaps of the same kind (surfaces, or planes), or a plane into
// a surface. Factors of 0 do nothing.
void BitMapScale(BitScaleArgs *args);
// The size of src_size scaled by dest_factor / src_factor.
UWORD ScalerDiv(UWORD src_size, UWORD dest_factor, UWORD src_factor);
