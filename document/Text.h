#pragma once
// Measuring text runs with a font's width table (document/Font.h), without
// any call to the graphics library, and the small helpers the layout and
// the text drawing share.
//
// The style argument uses the text style flags of a run (document/Layout.h):
// LAYOUT_STYLE_BOLD (2) and LAYOUT_STYLE_ITALIC (4) count here. Plain text
// measures 2 pixels wider than the sum of its characters, bold or italic
// text 1 pixel, bold italic text exactly the sum. Counts are 32-bit, so runs
// of any length are measured.
//
// Thread: any (no state).

#include "platform/base/Types.h"

struct Layer;
struct WidthTable;

/// The width in pixels of `count` characters: the sum of their entries,
/// plus 1 unless bold and plus 1 unless italic. Clamped to 0x7fffffff.
[[nodiscard]] LONG Text_RunWidth(const UBYTE *chars, const WidthTable *widths, ULONG count, ULONG style);

/// How many of `count` characters to take for `available` pixels: room is
/// available + 1 unless bold + 1 unless italic; none when room <= 0, else
/// characters are taken while room is above 0, each taking its width, so
/// the character that brings room to 0 or below is counted.
[[nodiscard]] ULONG Text_RunFit(const UBYTE *chars, const WidthTable *widths, ULONG count, LONG available,
                                ULONG style);

/// 1 when the rectangle (inclusive bounds, relative to the layer's origin)
/// overlaps one of the layer's clip rectangles (inclusive on both sides),
/// else 0.
[[nodiscard]] LONG Rect_OverlapsList(const Layer *layer, LONG minX, LONG minY, LONG maxX, LONG maxY);

inline LONG imax(LONG a, LONG b) { return a > b ? a : b; }
inline LONG imin(LONG a, LONG b) { return a < b ? a : b; }
