#pragma once
// Drawing and measuring ISO-8859-1 text with the RastPort's font. Widths are
// the font's integer advances (tf_CharSpace): TextLength of a string is the
// sum of its characters' widths, whatever the soft style.

#include "platform/base/Types.h"
#include "platform/graphics/Rectangle.h"

struct RastPort;

struct TextExtent {
    UWORD te_Width;        // advance sum (TextLength)
    UWORD te_Height;       // font height
    Rectangle te_Extent;   // pixels touched, relative to the start on the baseline
};

// Draws count characters with the baseline at cp_y, starting at cp_x, and
// advances cp_x by TextLength. Glyphs are antialiased: their coverage blends
// the foreground colour over the surface (planes take coverage >= 50%). JAM2
// first fills each character cell (tf_YSize high, from cp_y - tf_Baseline)
// with the background colour; COMPLEMENT inverts covered pixels. Nothing is
// drawn without a font.
void Text(RastPort *rp, CONST_STRPTR string, ULONG count);

// Width in pixels of count characters; 0 without a font.
LONG TextLength(RastPort *rp, CONST_STRPTR string, ULONG count);

void TextExtent(RastPort *rp, CONST_STRPTR string, ULONG count, struct TextExtent *extent);

// How many of count characters fit into width x height pixels (direction 1:
// from the start, -1: from string backwards). The extent of the characters
// taken goes to extent when non-NULL; constraining_extent is not used.
ULONG TextFit(RastPort *rp, CONST_STRPTR string, ULONG count, struct TextExtent *extent,
              const struct TextExtent *constraining_extent, LONG direction, ULONG width, ULONG height);
