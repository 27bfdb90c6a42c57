#pragma once
// Colours of the document engine (0xRRGGBB) from HTML colour attributes and
// from the pen specifications the colour settings are stored as.
// Any thread may call Color_Parse, Color_LookupName and Color_HashName (they
// only read tables); Color_ParsePenSpec is for the main task.

#include "platform/base/Types.h"

// A colour name ("Light Blue") or a hexadecimal value ("#ffcc00", "ffcc00").
// A name found in the colour table gives its colour; anything else is read
// as hex: leading '#' characters skipped, then six characters, where a
// missing or non-hex character counts as '0' ("#fff" gives 0xFFF000).
// NULL gives 0.
ULONG Color_Parse(CONST_STRPTR text);

// Whether the hash of text is in the colour table; when it is, *red, *green
// and *blue receive the colour. Pointers may be NULL.
BOOL Color_LookupName(CONST_STRPTR text, UBYTE *red, UBYTE *green, UBYTE *blue);

// The name hash: white space skipped, h = h * 73 + c with A-Z counted as
// a-z, 32-bit wrap-around. 'Light Blue' and 'LIGHTBLUE' hash alike.
ULONG Color_HashName(CONST_STRPTR text);

// A toolkit pen specification. "rRRRRRRRR,GGGGGGGG,BBBBBBBB" (the 'r'
// optional): three hexadecimal 32-bit components separated by one character
// each, of which the top bytes make the colour. Specifications starting with
// 's', 'm' or 'p' name system, toolkit or palette pens of the screen object
// is set up on. NULL gives 0.
ULONG Color_ParsePenSpec(APTR object, CONST_STRPTR spec);
