// Balance.mui: sharing room between two neighbours by dragging.

#include "platform/mui/BalanceClass.h"

#include <algorithm>

#include "platform/display/RawKey.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/WindowClass.h"

namespace {

// Turns mouse drags on a thin handle into new weights for the two objects beside it in a group.
// on_Setup hooks the object into its window's mouse events and on_Cleanup unhooks it. A select
// press inside the handle makes on_HandleEvent record the neighbours, their sizes and the pointer;
// moves and the release then go through share, which sets the weights and has the parent lay out
// again. data_of depends on g_class, so BalanceClass_Create has to succeed before an object gets
// any method.
struct BalanceData {
    MUI_EventHandlerNode handler;
    BOOL handlerAdded;
    BOOL dragging;
    LONG start;        // the pointer where the drag began
    LONG sizeBefore;   // the neighbours' sizes then
    LONG sizeAfter;
    Object *before;
    Object *after;
};

IClass *g_class;

BalanceData *data_of(Object *obj) { return static_cast<BalanceData *>(INST_DATA(g_class, obj)); }

bool horizontal(Object *obj)
{
    // Without a parent this stays FALSE, so the handle then counts as lying in a column.
    IPTR horiz = FALSE;
    if (Object *parent = MUI_ParentOf(obj))
        GetAttr(MUIA_Group_Horiz, parent, &horiz);
    return horiz != FALSE;
}

// The children just before and after us in the parent's list.
void neighbours(Object *obj, Object *&before, Object *&after)
{
    before = after = nullptr;
    Object *parent = MUI_ParentOf(obj);
    MinList *children = nullptr;
    if (parent)
        GetAttr(MUIA_Group_ChildList, parent, reinterpret_cast<IPTR *>(&children));
    APTR state = children ? children->mlh_Head : nullptr;
    Object *previous = nullptr;
    while (Object *child = NextObject(&state)) {
        if (child == obj) {
            before = previous;
            // NextObject has already moved state past us, so this call yields the child that
            // follows, or null when we are last.
            after = NextObject(&state);
            return;
        }
        previous = child;
    }
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    MUI_MinMax *mm = msg->MinMaxInfo;
    // Minimum, default and maximum grow by the same thickness along the group, so the handle keeps
    // its size there; across it the maximum opens up so that it can span the group.
    bool row = horizontal(obj);
    (row ? mm->MinWidth : mm->MinHeight) += MUI_BALANCE_THICKNESS;
    (row ? mm->DefWidth : mm->DefHeight) += MUI_BALANCE_THICKNESS;
    (row ? mm->MaxWidth : mm->MaxHeight) += MUI_BALANCE_THICKNESS;
    (row ? mm->MaxHeight : mm->MaxWidth) += MUI_MAXMAX;
    return TRUE;
}

IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    BalanceData *data = data_of(obj);
    if (Object *window = _win(obj)) {
        data->handler = MUI_EventHandlerNode{};
        data->handler.ehn_Priority = 1;  // before the objects under us
        data->handler.ehn_Object = obj;
        data->handler.ehn_Class = cl;
        data->handler.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE;
        // Remembered so that on_Cleanup removes the handler just when adding it succeeded.
        data->handlerAdded = DoMethod(window, MUIM_Window_AddEventHandler, &data->handler) ? TRUE : FALSE;
    }
    return TRUE;
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    BalanceData *data = data_of(obj);
    if (data->handlerAdded && _win(obj))
        DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->handler);
    data->handlerAdded = FALSE;
    data->dragging = FALSE;
    return DoSuperMethodA(cl, obj, msg);
}

// Works from the sizes at the press, not from the last move, so rounding does not add up. With
// sizes 100 and 60 and delta 30 the total is 160; if before may be 20..200 and after 40..500,
// first is held to max(20, -340)..min(200, 120), so 130 becomes 120 and second is 40.
void share(Object *obj, BalanceData *data, LONG delta, bool row)
{
    Object *before = data->before, *after = data->after;
    LONG minBefore = row ? _minwidth(before) : _minheight(before), maxBefore = row ? _maxwidth(before) : _maxheight(before);
    LONG minAfter = row ? _minwidth(after) : _minheight(after), maxAfter = row ? _maxwidth(after) : _maxheight(after);
    LONG total = data->sizeBefore + data->sizeAfter;
    LONG first = std::clamp(data->sizeBefore + delta, std::max(minBefore, total - maxAfter),
                            std::min(maxBefore, total - minAfter));
    LONG second = total - first;
    IPTR attr = row ? MUIA_HorizWeight : MUIA_VertWeight;
    // Sizes as weights: the two then share what they had in this ratio.
    SetAttrs(before, attr, std::max<LONG>(1, first), TAG_DONE);
    // The floor of 1 keeps a neighbour squeezed to nothing from getting a weight of 0.
    SetAttrs(after, attr, std::max<LONG>(1, second), TAG_DONE);
    Object *parent = MUI_ParentOf(obj);
    // Nothing is added or removed between the two calls; the pair is there to make the group lay
    // out with the new weights.
    DoMethod(parent, MUIM_Group_InitChange);
    DoMethod(parent, MUIM_Group_ExitChange);
}

IPTR on_HandleEvent(Object *obj, MUIP_HandleEvent *msg)
{
    BalanceData *data = data_of(obj);
    IntuiMessage *imsg = msg->imsg;
    if (!imsg || !(_flags(obj) & MADF_SHOWN))
        return 0;
    bool row = horizontal(obj);
    LONG along = row ? imsg->MouseX : imsg->MouseY;
    if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTDOWN) {
        bool inside = imsg->MouseX >= _left(obj) && imsg->MouseX <= _right(obj) && imsg->MouseY >= _top(obj) &&
                      imsg->MouseY <= _bottom(obj);
        if (!inside)
            return 0;
        neighbours(obj, data->before, data->after);
        // The first or last child has nobody to trade with: the press is eaten but no drag begins.
        if (!data->before || !data->after)
            return MUI_EventHandlerRC_Eat;
        data->dragging = TRUE;
        data->start = along;
        data->sizeBefore = row ? _width(data->before) : _height(data->before);
        data->sizeAfter = row ? _width(data->after) : _height(data->after);
        return MUI_EventHandlerRC_Eat;
    }
    if (!data->dragging)
        return 0;
    // The release shares once more at its own position before the drag ends, so the final step
    // counts even if no move event came for it.
    if (imsg->Class == IDCMP_MOUSEMOVE || (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTUP)) {
        share(obj, data, along - data->start, row);
        if (imsg->Class == IDCMP_MOUSEBUTTONS)
            data->dragging = FALSE;
        return MUI_EventHandlerRC_Eat;
    }
    return 0;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    RastPort *rp = _rp(obj);
    if (!(msg->flags & MADF_DRAWOBJECT) || !rp)
        return 0;
    const LONG *pens = _pens(obj);
    SetDrMd(rp, JAM1);
    if (horizontal(obj)) {
        // The two lines take the middle of the handle: with an inner left of 10 and an inner width
        // of 6, x is 12, so shine falls on 12 and shadow on 13.
        LONG x = _mleft(obj) + _mwidth(obj) / 2 - 1;
        SetAPen(rp, pens[MPEN_SHINE]);
        RectFill(rp, x, _mtop(obj), x, _mbottom(obj));
        SetAPen(rp, pens[MPEN_SHADOW]);
        RectFill(rp, x + 1, _mtop(obj), x + 1, _mbottom(obj));
    } else {
        LONG y = _mtop(obj) + _mheight(obj) / 2 - 1;
        SetAPen(rp, pens[MPEN_SHINE]);
        RectFill(rp, _mleft(obj), y, _mright(obj), y);
        SetAPen(rp, pens[MPEN_SHADOW]);
        RectFill(rp, _mleft(obj), y + 1, _mright(obj), y + 1);
    }
    return 0;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MUIM_HandleEvent: return on_HandleEvent(obj, reinterpret_cast<MUIP_HandleEvent *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

MUI_CustomClass *BalanceClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(BalanceData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
