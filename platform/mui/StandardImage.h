#pragma once
// The toolkit's standard images (MUII_ numbers: arrows, check mark, radio
// button, cycle, pop-ups, drawer, disks...), drawn with the pens into any
// box, and their natural sizes. Image specs: a number below 256, or a text
// "6:<number>"; other specs name no standard image. Main task only
// (drawing).

#include "platform/base/Types.h"
#include "platform/graphics/RastPort.h"

extern "C" {

// The standard image number of a spec, or -1.
LONG MUI_StandardImageOf(IPTR spec);
LONG MUI_StandardImageOfText(CONST_STRPTR spec);

// The natural size of a standard image (a small square for unknown ones).
void MUI_StandardImageSize(LONG image, LONG *width, LONG *height);

// Draws the image into left..left+width-1, top..top+height-1; selected
// draws the chosen state (a tick, a dot, a sunk arrow).
void MUI_DrawStandardImage(RastPort *rp, const LONG *pens, LONG image, LONG left, LONG top, LONG width, LONG height,
                           BOOL selected);

}  // extern "C"
