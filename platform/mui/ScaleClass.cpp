// Scale.mui: tick marks and percentage labels.

#include "platform/mui/ScaleClass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/graphics/Text.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// One orientation flag, set at OM_NEW or OM_SET, decides both the size on_AskMinMax asks for and
// the direction in which on_Draw walks. Both measure through label_width, so the room reserved and
// the labels placed rest on the same font. What dispatch does not answer itself goes on to the
// superclass. ScaleClass_Create has to run first, because data_of finds the instance data through
// g_class.
struct ScaleData {
    BOOL horiz;
};

IClass *g_class;

ScaleData *data_of(Object *obj) { return static_cast<ScaleData *>(INST_DATA(g_class, obj)); }

// Measures in a scratch RastPort, so a width can be had without the object's own _rp and without
// changing the font set there. With no font the answer is 0.
LONG label_width(Object *obj, CONST_STRPTR text)
{
    if (!_font(obj))
        return 0;
    RastPort measure{};
    InitRastPort(&measure);
    SetFont(&measure, _font(obj));
    return TextLength(&measure, text, static_cast<ULONG>(std::strlen(text)));
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    // The superclass goes first: everything below is added to what it put into MinMaxInfo.
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    MUI_MinMax *mm = msg->MinMaxInfo;
    LONG font = _font(obj) ? _font(obj)->tf_YSize : 8;
    LONG label = label_width(obj, "100%");
    if (data_of(obj)->horiz) {
        // With a label 24 wide the minimum is 48 and the default 120. The height is fixed: 4 rows
        // for the longest tick plus one text line.
        mm->MinWidth += 2 * label;
        mm->DefWidth += 5 * label;
        mm->MaxWidth += MUI_MAXMAX;
        mm->MinHeight += font + 4;
        mm->DefHeight += font + 4;
        mm->MaxHeight += font + 4;
    } else {
        mm->MinWidth += label + 6;
        mm->DefWidth += label + 6;
        mm->MaxWidth += label + 6;
        mm->MinHeight += 2 * font;
        mm->DefHeight += 5 * font;
        mm->MaxHeight += MUI_MAXMAX;
    }
    return TRUE;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    RastPort *rp = _rp(obj);
    if (!rp)
        return 0;
    bool horiz = data_of(obj)->horiz;
    SetAPen(rp, _pens(obj)[MPEN_TEXT]);
    SetDrMd(rp, JAM1);
    LONG length = horiz ? _mwidth(obj) : _mheight(obj);
    // Ticks every 10%, labels at 0, 50 and 100% where they fit.
    for (int percent = 0; percent <= 100; percent += 10) {
        // length - 1 puts 100% on the last pixel: with length 101 the ticks for 0, 50 and 100 fall
        // on 0, 50 and 100.
        LONG at = (length - 1) * percent / 100;
        LONG tick = percent % 50 == 0 ? 4 : 2;
        if (horiz)
            RectFill(rp, _mleft(obj) + at, _mtop(obj), _mleft(obj) + at, _mtop(obj) + tick - 1);
        else
            RectFill(rp, _mleft(obj), _mtop(obj) + at, _mleft(obj) + tick - 1, _mtop(obj) + at);
        if (percent % 50 || !_font(obj))
            continue;
        char text[8];
        std::snprintf(text, sizeof text, "%d%%", percent);
        LONG width = label_width(obj, text);
        SetFont(rp, _font(obj));
        // Centred on the tick, then held inside the object: from 0 to 99 with a label 24 wide,
        // 100% would start at 87 and is moved back to 76.
        LONG x = horiz ? std::clamp<LONG>(_mleft(obj) + at - width / 2, _mleft(obj), _mright(obj) - width + 1)
                       : _mleft(obj) + 6;
        // Text draws from the baseline, so tf_Baseline is added after the top edge is settled.
        LONG y = horiz ? _mtop(obj) + 4 + _font(obj)->tf_Baseline
                       : std::clamp<LONG>(_mtop(obj) + at - _font(obj)->tf_YSize / 2, _mtop(obj),
                                          _mbottom(obj) - _font(obj)->tf_YSize + 1) + _font(obj)->tf_Baseline;
        Move(rp, x, y);
        Text(rp, text, static_cast<ULONG>(std::strlen(text)));
    }
    return 0;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (obj)
            data_of(obj)->horiz = GetTagData(MUIA_Scale_Horiz, TRUE, reinterpret_cast<opSet *>(msg)->ops_AttrList) ? TRUE : FALSE;
        return reinterpret_cast<IPTR>(obj);
    case OM_SET:
        if (TagItem *tag = FindTagItem(MUIA_Scale_Horiz, reinterpret_cast<opSet *>(msg)->ops_AttrList))
            data_of(obj)->horiz = tag->ti_Data ? TRUE : FALSE;
        // Goes on to the superclass, which handles the other attributes of the same list.
        break;
    case OM_GET:
        if (reinterpret_cast<opGet *>(msg)->opg_AttrID == MUIA_Scale_Horiz) {
            *reinterpret_cast<opGet *>(msg)->opg_Storage = data_of(obj)->horiz;
            return TRUE;
        }
        break;
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

extern "C" {

MUI_CustomClass *ScaleClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(ScaleData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
