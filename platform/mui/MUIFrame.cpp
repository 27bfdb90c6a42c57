/*
 * Looks up frame measurements by kind in one constant table and draws frames from filled
 * rectangles. MUI_DrawFrame gets its spec from the same MUI_FrameOf that callers use for spacing,
 * so drawing and layout share one border width. A bevel is four one-pixel lines, and an etched
 * frame is two bevels, one inside the other. Nothing is kept between calls except the pens, draw
 * mode and position left in the RastPort.
 */
#include "platform/mui/MUIFrame.h"

#include <cstring>

#include "platform/graphics/Text.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Indexed by MUIV_Frame_ kind.
const MUI_FrameSpec kFrames[MUIV_Frame_Count] = {
    {0, 0, 0, 0, 0, FALSE},  // None
    {1, 4, 4, 2, 2, FALSE},  // Button
    {1, 1, 1, 1, 1, FALSE},  // ImageButton
    {1, 2, 2, 1, 1, TRUE},   // Text
    {1, 2, 2, 1, 1, TRUE},   // String
    {1, 2, 2, 2, 2, TRUE},   // ReadList
    {1, 2, 2, 2, 2, TRUE},   // InputList
    {1, 1, 1, 1, 1, TRUE},   // Prop
    {1, 1, 1, 1, 1, TRUE},   // Gauge
    {2, 4, 4, 3, 3, TRUE},   // Group (etched)
    {1, 2, 2, 1, 1, FALSE},  // PopUp
    {1, 0, 0, 0, 0, TRUE},   // Virtual
    {1, 1, 1, 1, 1, TRUE},   // Slider
};

void line(RastPort *rp, LONG pen, LONG x0, LONG y0, LONG x1, LONG y1)
{
    SetAPen(rp, pen);
    RectFill(rp, x0, y0, x1, y1);
}

// One bevel ring: light on the top and left when raised.
void bevel(RastPort *rp, const LONG *pens, LONG l, LONG t, LONG r, LONG b, bool recessed)
{
    LONG light = pens[recessed ? MPEN_SHADOW : MPEN_SHINE];
    LONG dark = pens[recessed ? MPEN_SHINE : MPEN_SHADOW];
    line(rp, light, l, t, r, t);
    line(rp, light, l, t, l, b);
    // The dark lines start one pixel in, so the bottom left and top right corners keep the light
    // pen.
    line(rp, dark, l + 1, b, r, b);
    line(rp, dark, r, t + 1, r, b);
}

}  // namespace

extern "C" {

const MUI_FrameSpec *MUI_FrameOf(IPTR kind) { return &kFrames[kind < MUIV_Frame_Count ? kind : MUIV_Frame_None]; }

void MUI_DrawFrame(RastPort *rp, const LONG *pens, IPTR kind, LONG left, LONG top, LONG width, LONG height,
                   BOOL selected, CONST_STRPTR title)
{
    const MUI_FrameSpec *spec = MUI_FrameOf(kind);
    if (!rp || !pens || spec->border == 0 || width <= 0 || height <= 0)
        return;
    LONG right = left + width - 1, bottom = top + height - 1;
    // A selected button (not recessed in the table) is drawn sunk in, while a selected text frame
    // is drawn raised. Etched frames ignore this value.
    bool recessed = spec->recessed ? !selected : selected;
    // With a font 8 pixels high the top edge moves down by 4 and the bottom stays. The Move below
    // subtracts the same 4, so the title starts at the caller's top.
    if (title && *title && rp->Font)
        top += rp->TxHeight / 2;  // the title sits across the top edge
    if (spec->border >= 2) {
        // Etched: a recessed ring with a raised one inside.
        bevel(rp, pens, left, top, right, bottom, true);
        bevel(rp, pens, left + 1, top + 1, right - 1, bottom - 1, false);
    } else {
        bevel(rp, pens, left, top, right, bottom, recessed);
    }
    if (title && *title && rp->Font) {
        ULONG count = static_cast<ULONG>(std::strlen(title));
        LONG textWidth = TextLength(rp, title, count);
        LONG x = left + (width - textWidth) / 2;
        // JAM2 also paints the background of each character, which blanks the edge line behind the
        // title.
        SetABPenDrMd(rp, pens[MPEN_TEXT], pens[MPEN_BACKGROUND], JAM2);
        Move(rp, x, top - rp->TxHeight / 2 + rp->TxBaseline);
        Text(rp, title, count);
    }
}

void MUI_DrawKnob(RastPort *rp, const LONG *pens, LONG l, LONG t, LONG r, LONG b)
{
    SetAPen(rp, pens[MPEN_BACKGROUND]);
    RectFill(rp, l, t, r, b);
    SetAPen(rp, pens[MPEN_SHINE]);
    RectFill(rp, l, t, r, t);
    RectFill(rp, l, t, l, b);
    SetAPen(rp, pens[MPEN_SHADOW]);
    RectFill(rp, l, b, r, b);
    RectFill(rp, r, t, r, b);
}

}  // extern "C"
