#pragma once
// The drawing context: a bitmap, an optional layer (clipping and origin),
// pens, draw mode, patterns, the current position and the font.
//
// Pens are numbers into the screen's palette (ColorMap.h); SetAPen/SetBPen
// also store the pen's colour, and SetRPAttrs with RPTAG_APenColor or
// RPTAG_BPenColor sets a colour (0xRRGGBB) directly. On a one-plane bitmap the
// low bit of the pen number is the bit drawn.
//
// Coordinates are relative to the layer when there is one, else to the
// bitmap. Everything is clipped to the bitmap, the layer's visible part and
// its installed clip region.
//
// Threads: a RastPort is used by one thread at a time (the main task for
// window and screen drawing).

#include "platform/base/TagItem.h"
#include "platform/base/Types.h"

#include <type_traits>

struct BitMap;
struct Layer;
struct TextFont;
struct AreaInfo;
struct TmpRas;

// Draw modes (bits; JAM1 is no bit).
constexpr ULONG JAM1 = 0x00;        // draw the foreground only
constexpr ULONG JAM2 = 0x10;        // foreground on set bits, background on clear ones
constexpr ULONG COMPLEMENT = 0x20;  // invert (XOR 0xFFFFFF; planes: XOR 1) where bits are set
constexpr ULONG INVERSVID = 0x40;   // swap set and clear bits of patterns, text and templates

struct RastPort {
    struct Layer *Layer;    // NULL: draw straight into the bitmap
    struct BitMap *BitMap;
    const UWORD *AreaPtrn;  // area pattern rows, NULL for solid
    struct TmpRas *TmpRas;
    struct AreaInfo *AreaInfo;
    LONG FgPen;
    LONG BgPen;
    LONG AOlPen;           // outline pen (Flood outline mode, area outlines)
    ULONG DrawMode;
    LONG AreaPtSz;         // the pattern has 1 << AreaPtSz rows
    UWORD LinePtrn;        // 16-bit line pattern, bit 15 first; 0xFFFF solid
    UWORD linpatcnt;       // position in the line pattern
    LONG cp_x;             // current position
    LONG cp_y;
    struct TextFont *Font;
    ULONG AlgoStyle;       // soft style bits applied by Text (FSF_*)
    UWORD TxHeight;
    UWORD TxWidth;
    UWORD TxBaseline;
    WORD TxSpacing;
    ULONG FgColor;         // 0xRRGGBB drawn for the foreground
    ULONG BgColor;         // 0xRRGGBB drawn for the background
    ULONG OColor;          // 0xRRGGBB of the outline pen
    ULONG Mask;            // write mask (planes); 0xFF = all
    APTR RP_User;          // free for the owner
};

// Sets every field to its default: no bitmap or layer, FgPen 1, BgPen 0,
// AOlPen 1, JAM2, solid patterns, position (0, 0), no font, mask 0xFF.
void InitRastPort(RastPort *rp);

void SetAPen(RastPort *rp, LONG pen);
void SetBPen(RastPort *rp, LONG pen);
void SetOPen(RastPort *rp, LONG pen);  // outline pen
void SetDrMd(RastPort *rp, ULONG mode);
void SetABPenDrMd(RastPort *rp, LONG fg, LONG bg, ULONG mode);
LONG GetAPen(const RastPort *rp);
LONG GetBPen(const RastPort *rp);
ULONG GetDrMd(const RastPort *rp);
// Line pattern: bit 15 is drawn first; resets the pattern position.
void SetDrPt(RastPort *rp, UWORD pattern);
// Area pattern: 1 << size rows of 16 bits (bit 15 at x % 16 == 0, row y % rows);
// pattern NULL for solid. The rows stay the caller's.
void SetAfPt(RastPort *rp, const UWORD *pattern, LONG size);
void SetWriteMask(RastPort *rp, ULONG mask);

// Tags of SetRPAttrs / GetRPAttrs (data words; Get stores through pointers).
constexpr Tag RPTAG_Font = TAG_USER + 0x0A470001;       // TextFont *
constexpr Tag RPTAG_APen = TAG_USER + 0x0A470002;       // pen number
constexpr Tag RPTAG_BPen = TAG_USER + 0x0A470003;
constexpr Tag RPTAG_DrMd = TAG_USER + 0x0A470004;
constexpr Tag RPTAG_OutlinePen = TAG_USER + 0x0A470005;
constexpr Tag RPTAG_WriteMask = TAG_USER + 0x0A470006;
constexpr Tag RPTAG_APenColor = TAG_USER + 0x0A470007;  // 0xRRGGBB (alpha byte ignored)
constexpr Tag RPTAG_BPenColor = TAG_USER + 0x0A470008;
void SetRPAttrsA(RastPort *rp, const TagItem *tags);
void GetRPAttrsA(const RastPort *rp, const TagItem *tags);
template <typename T>
inline IPTR Graphics_Word(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<IPTR>(value);
    else
        return static_cast<IPTR>(value);
}
// SetRPAttrs(rp, tag, data, ..., TAG_DONE).
template <typename... Words>
void SetRPAttrs(RastPort *rp, Words... words)
{
    const IPTR list[] = {Graphics_Word(words)..., TAG_DONE, 0};
    SetRPAttrsA(rp, reinterpret_cast<const TagItem *>(list));
}
// GetRPAttrs(rp, tag, &result, ..., TAG_DONE): RPTAG_Font stores through a
// TextFont **, every other tag through a ULONG * (pens as LONG bits).
template <typename... Words>
void GetRPAttrs(const RastPort *rp, Words... words)
{
    const IPTR list[] = {Graphics_Word(words)..., TAG_DONE, 0};
    GetRPAttrsA(rp, reinterpret_cast<const TagItem *>(list));
}

// Lines: Move sets the position; Draw draws from it to (x, y) with the line
// pattern (or, when that is solid and an area pattern is set, with the area
// pattern's first row along the line) and moves there.
void Move(RastPort *rp, LONG x, LONG y);
void Draw(RastPort *rp, LONG x, LONG y);
// Lines through count points (x, y pairs) from the current position.
void PolyDraw(RastPort *rp, LONG count, const WORD *points);

// Fills x0..x1, y0..y1 (inclusive) with the pen under the area pattern and
// draw mode. Nothing when x1 < x0 or y1 < y0.
void RectFill(RastPort *rp, LONG x0, LONG y0, LONG x1, LONG y1);
// Fills with the background pen (JAM1-style, no pattern).
void EraseRect(RastPort *rp, LONG x0, LONG y0, LONG x1, LONG y1);
// Fills the whole bitmap (or layer) with pen.
void SetRast(RastPort *rp, LONG pen);

// Plots one pixel with the foreground pen; 0 on success, -1 when clipped.
LONG WritePixel(RastPort *rp, LONG x, LONG y);
// The pen number of a pixel on a plane bitmap (0 or 1), or the 0xRRGGBB of a
// surface pixel; -1 outside the bitmap or layer.
LONG ReadPixel(RastPort *rp, LONG x, LONG y);
// The 0xAARRGGBB of a pixel (surfaces), 0 outside.
ULONG Graphics_ReadRGB(RastPort *rp, LONG x, LONG y);

// An ellipse outline with centre (cx, cy) and radii a (x) and b (y), each
// at most 32767 (larger radii are taken as 32767).
void DrawEllipse(RastPort *rp, LONG cx, LONG cy, LONG a, LONG b);
inline void DrawCircle(RastPort *rp, LONG cx, LONG cy, LONG r) { DrawEllipse(rp, cx, cy, r, r); }

// Flood fill from (x, y). mode 0 (outline): fills until pixels of the outline
// pen's colour; mode 1 (colour): fills the pixels of the start pixel's colour.
// Returns FALSE when the work memory could not be had.
BOOL Flood(RastPort *rp, ULONG mode, LONG x, LONG y);

// Moves the pixels of x0..x1, y0..y1 by -dx, -dy (dx > 0 scrolls the content
// left) and fills the vacated area with the background pen.
void ScrollRaster(RastPort *rp, LONG dx, LONG dy, LONG x0, LONG y0, LONG x1, LONG y1);
