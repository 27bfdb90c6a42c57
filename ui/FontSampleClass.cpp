// The font sample: a line of text in the chosen font, with guide lines.

#include "ui/FontSampleClass.h"

#include <cstring>

#include "platform/graphics/RastPort.h"
#include "platform/graphics/Text.h"
#include "platform/graphics/TextFont.h"
#include "platform/intuition/IClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIClipping.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Draws one fixed line of text in a font handed in from outside, over the background its
// superclass paints. Setting the font stores the pointer and asks for a redraw, and the draw
// method then measures and places the text from that font's own metrics. The size query does not
// look at the font, so a large one is clipped instead of enlarging the object.
struct FontSampleData {
    TextFont *font;  // NULL draws nothing
};

MUI_CustomClass *g_class = nullptr;

FontSampleData *data_of(IClass *cl, Object *obj) { return static_cast<FontSampleData *>(INST_DATA(cl, obj)); }

void line(RastPort *rp, LONG x0, LONG x1, LONG y)
{
    Move(rp, x0, y);
    Draw(rp, x1, y);
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    MUI_MinMax *mm = msg->MinMaxInfo;
    // Added to the superclass's minimum, not assigned, so what it already asked for is kept.
    mm->MinWidth += 36;
    mm->MinHeight += 18;
    mm->MaxWidth = 10000;
    mm->MaxHeight = 10000;
    return 1;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    TextFont *font = data_of(cl, obj)->font;
    RastPort *rp = _rp(obj);
    // This exit comes before the clip region is added, so each region added below is also removed.
    if (!font || !rp)
        return 0;
    MUI_RenderInfo *ri = muiRenderInfo(obj);
    APTR clip = MUI_AddClipping(ri, _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj));
    // The font has to be set before TextLength, which measures with the RastPort's current font.
    SetFont(rp, font);
    const ULONG count = ULONG(std::strlen(FONTSAMPLE_TEXT));
    const LONG width = TextLength(rp, FONTSAMPLE_TEXT, count);
    const LONG height = font->tf_YSize, baseline = font->tf_Baseline;
    const LONG x0 = _mleft(obj) + 2;
    // The baseline row. For a height of 16, a baseline of 12 and an inner bottom of 99 it is 99 +
    // 1 - 4 - 2 = 94, which puts the guide lines at 83, 98 and 94.
    const LONG y = _mbottom(obj) + 1 - (height - baseline) - 2;
    SetAPen(rp, _pens(obj)[MPEN_FILL]);
    line(rp, x0, x0 + width, y - baseline + 1);
    line(rp, x0, x0 + width, y + height - baseline);
    line(rp, x0, x0 + width, y);
    // The text comes after the guide lines so that its glyphs lie on top of them.
    SetAPen(rp, _pens(obj)[MPEN_TEXT]);
    Move(rp, x0, y);
    Text(rp, FONTSAMPLE_TEXT, count);
    MUI_RemoveClipping(ri, clip);
    return 0;
}

IPTR on_SetFont(IClass *cl, Object *obj, const MP_FontSample_SetFont *msg)
{
    // Only the pointer is kept, and no font is opened or closed here: the caller must keep it open
    // while this object may draw.
    data_of(cl, obj)->font = msg->font;
    MUI_Redraw(obj, MADF_DRAWOBJECT);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MM_FontSample_SetFont: return on_SetFont(cl, obj, reinterpret_cast<MP_FontSample_SetFont *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL FontSample_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(FontSampleData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void FontSample_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *FontSample_GetClass() { return g_class; }
