// The bevel box: a raised 3-D box.

#include "ui/BevelBoxClass.h"

#include "include/DocumentIds.h"
#include "platform/base/TagItem.h"
#include "platform/graphics/RastPort.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Filled once in on_New from the creation tags; a tag that is not given leaves 0. The pens are pen
// numbers handed straight to SetAPen, and a thickness of 0 or less means no edges are drawn.
struct BevelBoxData {
    LONG value0;                // under 0x851ba122, whole
    UWORD value1, value2, value3;  // under 0x851ba120, 0x851ba121 and 0x851ba123
    LONG thickness;
    LONG shadowPen;
    LONG shinePen;
};

MUI_CustomClass *g_class = nullptr;

BevelBoxData *data_of(IClass *cl, Object *obj) { return static_cast<BevelBoxData *>(INST_DATA(cl, obj)); }

// Keeps the low 16 bits of the tag's value, so 0x12345 is stored as 0x2345. A missing tag gives 0.
UWORD low_half(const TagItem *tags, Tag tag) { return UWORD(GetTagData(tag, 0, tags) & 0xFFFF); }

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // With MUIA_FillArea FALSE the superclass does not fill the background, so drawing adds just
    // the edges and the middle keeps what is already there.
    TagItem tags[] = {{MUIA_Background, MUII_BACKGROUND}, {MUIA_FillArea, FALSE}, {TAG_MORE, IPTR(msg->ops_AttrList)}};
    opSet super = {OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    // The dispatcher has no OM_SET case, so setting these attributes later does not change the
    // stored values.
    const TagItem *given = msg->ops_AttrList;
    BevelBoxData *data = data_of(cl, obj);
    data->value0 = LONG(GetTagData(MA_Bar_Value2, 0, given));
    data->value1 = low_half(given, MA_Bar_Value0);
    data->value2 = low_half(given, MA_Bar_Value1);
    data->value3 = low_half(given, MA_Bar_Value3);
    data->thickness = LONG(GetTagData(MA_BevelBox_Thickness, 0, given));
    data->shadowPen = LONG(GetTagData(MA_BevelBox_ShadowPen, 0, given));
    data->shinePen = LONG(GetTagData(MA_BevelBox_ShinePen, 0, given));
    return IPTR(obj);
}

// Sets the limits outright without asking the superclass. The box has no size of its own: the
// layout may shrink it to 0, a case on_Draw checks for, or stretch it up to 10000.
IPTR on_AskMinMax(MUIP_AskMinMax *msg)
{
    MUI_MinMax *mm = msg->MinMaxInfo;
    mm->MinWidth = mm->MinHeight = 0;
    mm->DefWidth = mm->DefHeight = 0;
    mm->MaxWidth = mm->MaxHeight = 10000;
    return 0;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    RastPort *rp = _rp(obj);
    const BevelBoxData *data = data_of(cl, obj);
    const LONG t = data->thickness;
    // RectFill needs its right and bottom edges no smaller than its left and top ones, so an empty
    // box or a thickness below 1 must stop here. Partial updates without MADF_DRAWOBJECT draw
    // nothing either.
    if (!(msg->flags & MADF_DRAWOBJECT) || !rp || t <= 0 || _width(obj) <= 0 || _height(obj) <= 0)
        return 0;
    const LONG left = _left(obj), top = _top(obj), right = _right(obj), bottom = _bottom(obj);
    SetAPen(rp, data->shinePen);
    // RectFill includes its end coordinates, hence the - 1: with top 10 and a thickness of 3 it
    // fills rows 10 to 12.
    RectFill(rp, left, top, right, top + t - 1);
    RectFill(rp, left, top, left + t - 1, bottom);
    SetAPen(rp, data->shadowPen);
    // The shadow starts one pixel in, at top + 1 here and left + 1 below, so the outermost top
    // right and bottom left pixels stay shine. It covers the rest of the shine in those two
    // corners, which the loop then partly restores.
    RectFill(rp, right - t + 1, top + 1, right, bottom);
    RectFill(rp, left + 1, bottom - t + 1, right, bottom);
    // The corners where shine meets shadow, cut at 45 degrees.
    SetAPen(rp, data->shinePen);
    // With thickness 3, right 100 and top 10, the shadow covers columns 98 to 100. Row 11 gets
    // shine in 98 to 99 and row 12 in 98 alone, which makes the slope. At the bottom left the
    // shine grows by one pixel per row going up. A thickness of 1 needs no pass.
    for (LONG i = 1; i < t; i++) {
        RectFill(rp, right - t + 1, top + i, right - i, top + i);
        RectFill(rp, left, bottom - i, left + i, bottom - i);
    }
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case MUIM_AskMinMax: return on_AskMinMax(reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL BevelBox_CreateClass()
{
    // A repeated call keeps the existing class and answers TRUE.
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(BevelBoxData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void BevelBox_DeleteClass()
{
    // The pointer is forgotten only when the deletion succeeds, which it does not while bevel
    // boxes still exist.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *BevelBox_GetClass() { return g_class; }
