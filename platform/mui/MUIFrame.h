#pragma once
// Frames by kind (MUIV_Frame_): their border width, the inner spacing they
// bring unless the object sets its own (MUIA_InnerLeft ...), and drawing
// them. Static tables; any thread may read them, drawing is main task.

#include "platform/base/Types.h"
#include "platform/graphics/RastPort.h"

extern "C" {

struct MUI_FrameSpec {
    LONG border;       // pixels of frame on every side
    LONG innerLeft;    // default inner spacing
    LONG innerRight;
    LONG innerTop;
    LONG innerBottom;
    BOOL recessed;     // drawn sunk in (shadow above/left) rather than raised
};

// The spec of a frame kind; kinds past MUIV_Frame_Count are treated as
// MUIV_Frame_None.
const MUI_FrameSpec *MUI_FrameOf(IPTR kind);

// Draws the frame of kind inside left..left+width-1, top..top+height-1
// with the pens (MPEN_). selected swaps raised and recessed. A frame title
// (may be NULL) is drawn centred in the top edge with the RastPort's font.
void MUI_DrawFrame(RastPort *rp, const LONG *pens, IPTR kind, LONG left, LONG top, LONG width, LONG height,
                   BOOL selected, CONST_STRPTR title);

// The knob of a proportional gadget or slider in l..r, t..b: filled with
// the background pen, light on the top and left edges, dark on the bottom
// and right ones.
void MUI_DrawKnob(RastPort *rp, const LONG *pens, LONG l, LONG t, LONG r, LONG b);

}  // extern "C"
