// Rectangle.mui: fillers and separator bars.

#include "platform/mui/RectangleClass.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/Text.h"

namespace {

// Thickness of a bar: a shadow and a shine line.
constexpr LONG kBarSize = 2;

struct RectangleData {
    // Drawing and measuring read this text each time, so it must stay valid as long as the object
    // does.
    CONST_STRPTR barTitle;
    BOOL hbar;
    BOOL vbar;
};

IClass *g_class;

RectangleData *data_of(Object *obj) { return static_cast<RectangleData *>(INST_DATA(g_class, obj)); }

// Called at creation alone, so the kind of bar and its title are fixed afterwards. Of repeated
// tags the last one counts.
void read_tags(RectangleData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MUIA_Rectangle_HBar: data->hbar = tag->ti_Data ? TRUE : FALSE; break;
        case MUIA_Rectangle_VBar: data->vbar = tag->ti_Data ? TRUE : FALSE; break;
        case MUIA_Rectangle_BarTitle: data->barTitle = reinterpret_cast<CONST_STRPTR>(tag->ti_Data); break;
        }
    }
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The superclass makes the object first; until then there is no instance data to fill.
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (obj)
        read_tags(data_of(obj), msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    RectangleData *data = data_of(obj);
    switch (msg->opg_AttrID) {
    case MUIA_Rectangle_HBar: *msg->opg_Storage = data->hbar; return TRUE;
    case MUIA_Rectangle_VBar: *msg->opg_Storage = data->vbar; return TRUE;
    case MUIA_Rectangle_BarTitle: *msg->opg_Storage = reinterpret_cast<IPTR>(data->barTitle); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    RectangleData *data = data_of(obj);
    MUI_MinMax *mm = msg->MinMaxInfo;
    // A title without a font takes no height. The value matters for a horizontal bar only.
    LONG titleHeight = data->barTitle && _font(obj) ? _font(obj)->tf_YSize : 0;
    // The same height goes to all three limits, so the bar does not stretch: 2 without a title, 13
    // with a title in a font 13 high. Without a horizontal bar the height may grow freely.
    if (data->hbar) {
        mm->MinHeight += std::max(kBarSize, titleHeight);
        mm->DefHeight += std::max(kBarSize, titleHeight);
        mm->MaxHeight += std::max(kBarSize, titleHeight);
    } else {
        mm->MaxHeight += MUI_MAXMAX;
    }
    // The width follows the same scheme, so a horizontal bar alone is fixed in height and free in
    // width, and a plain filler is free in both.
    if (data->vbar) {
        mm->MinWidth += kBarSize;
        mm->DefWidth += kBarSize;
        mm->MaxWidth += kBarSize;
    } else {
        mm->MaxWidth += MUI_MAXMAX;
    }
    return TRUE;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    RectangleData *data = data_of(obj);
    RastPort *rp = _rp(obj);
    // A filler draws nothing beyond what the superclass did, and partial updates are left out.
    if (!(msg->flags & MADF_DRAWOBJECT) || !rp || (!data->hbar && !data->vbar))
        return 0;
    const LONG *pens = _pens(obj);
    SetDrMd(rp, JAM1);
    // When both kinds are set, the horizontal bar is the one drawn.
    if (data->hbar) {
        // Centres the pair of lines: in a height of 13 the shadow lies at offset 5 and the shine
        // at 6.
        LONG y = _mtop(obj) + (_mheight(obj) - kBarSize) / 2;
        SetAPen(rp, pens[MPEN_SHADOW]);
        RectFill(rp, _mleft(obj), y, _mright(obj), y);
        SetAPen(rp, pens[MPEN_SHINE]);
        RectFill(rp, _mleft(obj), y + 1, _mright(obj), y + 1);
        if (data->barTitle && _font(obj)) {
            // The font must be in the RastPort before the title is measured, as TextLength,
            // TxHeight and TxBaseline follow it.
            SetFont(rp, _font(obj));
            auto count = static_cast<ULONG>(std::strlen(data->barTitle));
            LONG width = TextLength(rp, data->barTitle, count);
            // A title 40 wide in a box of 100 starts at offset 30.
            LONG x = _mleft(obj) + (_mwidth(obj) - width) / 2;
            SetAPen(rp, pens[MPEN_BACKGROUND]);
            // Clears a gap in the lines, which is why they are drawn first. It leaves two pixels
            // on both sides of the title: from 28 to 71 for the title of 40 at 30.
            RectFill(rp, x - 2, _mtop(obj), x + width + 1, _mbottom(obj));
            SetAPen(rp, pens[MPEN_TEXT]);
            // Text draws from the baseline, so the baseline offset is added to the top of the
            // centred text.
            Move(rp, x, _mtop(obj) + (_mheight(obj) - rp->TxHeight) / 2 + rp->TxBaseline);
            Text(rp, data->barTitle, count);
        }
    } else {
        // The vertical bar is centred in the same way, with the shadow line on the left of the
        // shine line.
        LONG x = _mleft(obj) + (_mwidth(obj) - kBarSize) / 2;
        SetAPen(rp, pens[MPEN_SHADOW]);
        RectFill(rp, x, _mtop(obj), x, _mbottom(obj));
        SetAPen(rp, pens[MPEN_SHINE]);
        RectFill(rp, x + 1, _mtop(obj), x + 1, _mbottom(obj));
    }
    return 0;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

MUI_CustomClass *RectangleClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(RectangleData), dispatch);
    // data_of relies on this, so it is set before an object can be made.
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
