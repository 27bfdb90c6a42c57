#pragma once
// Pens on a true-colour screen. There is one palette for the process (the one
// screen's); every ColorMap is a handle on it. A pen is a number whose colour
// is 0xRRGGBB. Pens 0..7 are fixed system colours (0 grey, 1 black, 2 white,
// 3 blue, 4 red, 5 green, 6 yellow, 7 mid grey), shared and never released;
// ObtainBestPen hands out shared pens of an exact colour, ObtainPen exclusive
// ones. Any thread may call these (one lock); reading a pen's colour takes no
// lock.

#include "platform/base/TagItem.h"
#include "platform/base/Types.h"

struct ColorMap {
    ULONG Count;  // number of pens in the palette (grows as pens are handed out)
    APTR priv;
};

constexpr LONG GRAPHICS_MAXPENS = 65536;

// Tags of ObtainBestPenA.
constexpr Tag OBP_Precision = TAG_USER + 0x0A470101;  // one of the PRECISION_ values (accepted)
constexpr Tag OBP_FailIfBad = TAG_USER + 0x0A470102;  // accepted
constexpr LONG PRECISION_EXACT = -1;
constexpr LONG PRECISION_IMAGE = 0;
constexpr LONG PRECISION_ICON = 16;
constexpr LONG PRECISION_GUI = 32;

// Flags of ObtainPen.
constexpr ULONG PEN_EXCLUSIVE = 0x01;  // the pen is not shared by ObtainBestPen
constexpr ULONG PEN_NO_SETCOLOR = 0x02;

// A handle on the palette; NULL when out of memory. FreeColorMap frees it.
[[nodiscard]] ColorMap *GetColorMap(LONG entries);
void FreeColorMap(ColorMap *cm);

// A shared pen of exactly this colour (components are 32-bit: the top byte
// counts), or -1 when the palette is full. Release with ReleasePen.
LONG ObtainBestPenA(ColorMap *cm, ULONG r, ULONG g, ULONG b, const TagItem *tags);
inline LONG ObtainBestPen(ColorMap *cm, ULONG r, ULONG g, ULONG b) { return ObtainBestPenA(cm, r, g, b, nullptr); }
template <typename... Words>
LONG ObtainBestPen(ColorMap *cm, ULONG r, ULONG g, ULONG b, Words... words)
{
    const IPTR list[] = {static_cast<IPTR>(words)..., TAG_DONE, 0};
    return ObtainBestPenA(cm, r, g, b, reinterpret_cast<const TagItem *>(list));
}
// Pen n (or any free pen when n is -1) set to the colour; -1 when it is taken
// or the palette is full.
LONG ObtainPen(ColorMap *cm, LONG n, ULONG r, ULONG g, ULONG b, ULONG flags);
// Gives a pen back; pens 0..7, -1 and unknown pens are ignored.
void ReleasePen(ColorMap *cm, LONG pen);

// Sets / reads a pen's colour (32-bit components).
void SetRGB32(ColorMap *cm, LONG pen, ULONG r, ULONG g, ULONG b);
void GetRGB32(const ColorMap *cm, LONG first, LONG count, ULONG *table);

// The 0xRRGGBB of a pen; 0 for unknown pens.
ULONG Graphics_PenColor(LONG pen);
// The 0xRRGGBB of 32-bit components.
inline ULONG Graphics_RGB32(ULONG r, ULONG g, ULONG b) { return ((r >> 24) << 16) | ((g >> 24) << 8) | (b >> 24); }
