// Scrollgroup.mui: a virtual group with scroll bars.

#include "platform/mui/ScrollgroupClass.h"

#include <algorithm>
#include <vector>

#include "platform/intuition/Window.h"
#include "platform/mui/PropClass.h"
#include "platform/mui/WindowClass.h"

namespace {

// Wraps a contents object in a grid with up to two scroll bars and keeps bars and offsets in step.
// on_New builds the grid and links each bar with the contents through notifications. After a
// layout, on_Layout writes the virtual size, view size and offset into the bars, having first let
// layout_auto decide which bars are placed when they are automatic. on_HandleEvent only changes
// the offsets of the contents; the bars follow through the notifications. ScrollgroupClass_Create
// must have set g_class before data_of is used.
constexpr LONG kSmoothSteps = 4;  // shown positions of a smooth scroll

// The objects are children of the group, which disposes of them; these pointers only refer to
// them. A bar is null when its direction is not free, and the corner exists only together with
// both bars.
struct ScrollgroupData {
    Object *contents;
    Object *vbar;
    Object *hbar;
    Object *corner;
    BOOL autoBars;  // bars only while the contents do not fit
};

IClass *g_class;

ScrollgroupData *data_of(Object *obj) { return static_cast<ScrollgroupData *>(INST_DATA(g_class, obj)); }

// Starts from 0, so an attribute the object does not answer reads as 0.
IPTR get(Object *obj, IPTR attr)
{
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

// Bar and group move each other; the bar takes the group's value quietly.
void connect(Object *bar, Object *contents, IPTR offsetAttr)
{
    DoMethod(bar, MUIM_Notify, MUIA_Prop_First, MUIV_EveryTime, contents, 3, MUIM_Set, offsetAttr, MUIV_TriggerValue);
    // MUIM_NoNotifySet ends the circle: a moved bar sets the offset, the offset sets the bar, and
    // no further notification follows. The 3 counts the words of the method that is sent.
    DoMethod(contents, MUIM_Notify, offsetAttr, MUIV_EveryTime, bar, 3, MUIM_NoNotifySet, MUIA_Prop_First,
             MUIV_TriggerValue);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    auto contents = reinterpret_cast<Object *>(GetTagData(MUIA_Scrollgroup_Contents, 0, msg->ops_AttrList));
    bool freeVert = GetTagData(MUIA_Scrollgroup_FreeVert, TRUE, msg->ops_AttrList) != 0;
    bool freeHoriz = GetTagData(MUIA_Scrollgroup_FreeHoriz, TRUE, msg->ops_AttrList) != 0;
    // Bars and corner keep their thickness: weight 0 across.
    Object *vbar = contents && freeVert ? MUI_NewObject("Scrollbar.mui", MUIA_HorizWeight, 0, TAG_DONE) : nullptr;
    Object *hbar = contents && freeHoriz
                       ? MUI_NewObject("Scrollbar.mui", MUIA_Prop_Horiz, TRUE, MUIA_VertWeight, 0, TAG_DONE)
                       : nullptr;
    Object *corner = vbar && hbar ? MUI_NewObject("Rectangle.mui", MUIA_Weight, 0, TAG_DONE) : nullptr;
    // None of the parts has a parent yet, so they are disposed of here one by one. That includes
    // the contents: the caller's object is used up even when creation fails.
    if (!contents || (freeVert && !vbar) || (freeHoriz && !hbar) || (vbar && hbar && !corner)) {
        MUI_DisposeObject(contents);
        MUI_DisposeObject(vbar);
        MUI_DisposeObject(hbar);
        MUI_DisposeObject(corner);
        return 0;
    }
    // The grid: contents and the vertical bar; the horizontal bar and the
    // corner below them.
    std::vector<TagItem> tags = {{MUIA_Group_Spacing, 0}, {MUIA_Group_Child, reinterpret_cast<IPTR>(contents)}};
    // Two columns are needed only with both bars. A vertical bar alone makes a row, a horizontal
    // bar alone a column.
    if (vbar && hbar)
        tags.push_back({MUIA_Group_Columns, 2});
    else
        tags.push_back({MUIA_Group_Horiz, static_cast<IPTR>(vbar ? TRUE : FALSE)});
    for (Object *child : {vbar, hbar, corner})
        if (child)
            tags.push_back({MUIA_Group_Child, reinterpret_cast<IPTR>(child)});
    // TAG_MORE continues in the caller's list, so the vector needs no end tag and nothing may be
    // added after this entry.
    tags.push_back({TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)});
    // data() is taken only after the last push_back, which could have moved the array.
    opSet copy{OM_NEW, tags.data(), msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj)
        return 0;  // the group disposed of the children it was given
    // True only for an object of exactly this class; an object of a subclass has another OCLASS.
    if (OCLASS(obj) == cl)
        MUI_DrawsAsArea(obj);
    ScrollgroupData *data = data_of(obj);
    data->contents = contents;
    data->vbar = vbar;
    data->hbar = hbar;
    data->corner = corner;
    data->autoBars = GetTagData(MUIA_Scrollgroup_AutoBars, FALSE, msg->ops_AttrList) ? TRUE : FALSE;
    if (vbar)
        connect(vbar, contents, MUIA_Virtgroup_Top);
    if (hbar)
        connect(hbar, contents, MUIA_Virtgroup_Left);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    ScrollgroupData *data = data_of(obj);
    switch (msg->opg_AttrID) {
    case MUIA_Scrollgroup_Contents: *msg->opg_Storage = reinterpret_cast<IPTR>(data->contents); return TRUE;
    case MUIA_Scrollgroup_VertBar: *msg->opg_Storage = reinterpret_cast<IPTR>(data->vbar); return TRUE;
    case MUIA_Scrollgroup_HorizBar: *msg->opg_Storage = reinterpret_cast<IPTR>(data->hbar); return TRUE;
    case MUIA_Scrollgroup_AutoBars: *msg->opg_Storage = data->autoBars; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// MUIA_NoNotify keeps these values from going back to the contents through the link made in
// connect.
void update_bar(Object *bar, IPTR entries, LONG visible, IPTR first)
{
    if (bar)
        SetAttrs(bar, MUIA_NoNotify, TRUE, MUIA_Prop_Entries, entries, MUIA_Prop_Visible, visible, MUIA_Prop_First,
                 first, TAG_DONE);
}

// MUIM_Show and MUIM_Hide are sent only when the bar's state really changes, and Show only while
// the group itself is shown. Otherwise just MUIA_ShowMe is set.
void show_bar(Object *obj, Object *bar, bool show)
{
    if (!bar)
        return;
    SetAttrs(bar, MUIA_ShowMe, show ? TRUE : FALSE, TAG_DONE);
    if (!show && (_flags(bar) & MADF_SHOWN))
        DoMethod(bar, MUIM_Hide);
    else if (show && (_flags(obj) & MADF_SHOWN) && !(_flags(bar) & MADF_SHOWN))
        DoMethod(bar, MUIM_Show, nullptr);
}

// Auto bars: the contents get all the room they can; a bar (and the corner
// with both) is placed only while the contents do not fit that way.
void layout_auto(Object *obj, ScrollgroupData *data)
{
    Object *contents = data->contents;
    LONG width = _mwidth(obj), height = _mheight(obj);
    LONG barWidth = data->vbar ? _minwidth(data->vbar) : 0, barHeight = data->hbar ? _minheight(data->hbar) : 0;
    bool needV = false, needH = false;
    // Each bar taken may make the other needed: at most three rounds.
    for (int round = 0; round < 3; ++round) {
        // Example: a view of 200 x 100, bars 16 thick, frameless contents of 190 x 150. Round one
        // finds only the height too large; round two has 184 left across, so 190 no longer fits
        // either; round three confirms both bars.
        MUI_Layout(contents, 0, 0, width - (needV ? barWidth : 0), height - (needH ? barHeight : 0), 0);
        bool v = data->vbar && static_cast<LONG>(get(contents, MUIA_Virtgroup_Height)) > _mheight(contents);
        bool h = data->hbar && static_cast<LONG>(get(contents, MUIA_Virtgroup_Width)) > _mwidth(contents);
        // Leaving here means the contents were just laid out with exactly the bars that are kept.
        if (v == needV && h == needH)
            break;
        needV = v;
        needH = h;
    }
    show_bar(obj, data->vbar, needV);
    show_bar(obj, data->hbar, needH);
    show_bar(obj, data->corner, needV && needH);
    // The bars take the strips the contents left free, and each stops short of the corner when
    // both are placed.
    if (needV)
        MUI_Layout(data->vbar, width - barWidth, 0, barWidth, height - (needH ? barHeight : 0), 0);
    if (needH)
        MUI_Layout(data->hbar, 0, height - barHeight, width - (needV ? barWidth : 0), barHeight, 0);
    if (needV && needH)
        MUI_Layout(data->corner, width - barWidth, height - barHeight, barWidth, barHeight, 0);
}

IPTR on_Layout(IClass *cl, Object *obj, Msg msg)
{
    // The superclass places all the children first; layout_auto then overrides those places.
    DoSuperMethodA(cl, obj, msg);
    ScrollgroupData *data = data_of(obj);
    Object *contents = data->contents;
    if (data->autoBars)
        layout_auto(obj, data);
    // Read after layout_auto, which can change the view size of the contents.
    update_bar(data->vbar, get(contents, MUIA_Virtgroup_Height), _mheight(contents), get(contents, MUIA_Virtgroup_Top));
    update_bar(data->hbar, get(contents, MUIA_Virtgroup_Width), _mwidth(contents), get(contents, MUIA_Virtgroup_Left));
    return TRUE;
}

IPTR on_HandleEvent(IClass *cl, Object *obj, MUIP_HandleEvent *msg)
{
    // Real input events are left to the superclass; only calls that carry just a key are handled
    // here.
    if (msg->imsg)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    Object *contents = data_of(obj)->contents;
    auto left = static_cast<LONG>(get(contents, MUIA_Virtgroup_Left));
    auto top = static_cast<LONG>(get(contents, MUIA_Virtgroup_Top));
    // At least 1, so a view under 8 pixels still moves; a view 200 wide moves by 25.
    LONG stepX = std::max<LONG>(1, _mwidth(contents) / 8), stepY = std::max<LONG>(1, _mheight(contents) / 8);
    auto height = static_cast<LONG>(get(contents, MUIA_Virtgroup_Height));
    switch (msg->muikey) {
    case MUIKEY_UP: top -= stepY; break;
    case MUIKEY_DOWN: top += stepY; break;
    case MUIKEY_LEFT: left -= stepX; break;
    case MUIKEY_RIGHT: left += stepX; break;
    case MUIKEY_PAGEUP: top -= _mheight(contents); break;
    case MUIKEY_PAGEDOWN: top += _mheight(contents); break;
    case MUIKEY_TOP: top = 0; break;
    // Aims at the full virtual height, beyond the last full view, and relies on the contents to
    // limit the offset.
    case MUIKEY_BOTTOM: top = height; break;
    case MUIKEY_LINESTART: left = 0; break;
    case MUIKEY_LINEEND: left = static_cast<LONG>(get(contents, MUIA_Virtgroup_Width)); break;
    default: return 0;
    }
    left = std::max<LONG>(0, left);
    top = std::max<LONG>(0, top);
    // Smooth scrolling goes there in a few shown steps; the group keeps the
    // offsets in range.
    if (get(contents, MUIA_Virtgroup_Smooth)) {
        auto fromLeft = static_cast<LONG>(get(contents, MUIA_Virtgroup_Left));
        auto fromTop = static_cast<LONG>(get(contents, MUIA_Virtgroup_Top));
        // Steps 1 to 3 are in between and the call after the loop sets the exact target: from 0 to
        // 100 the offsets are 25, 50, 75, then 100.
        for (LONG step = 1; step < kSmoothSteps; ++step) {
            SetAttrs(contents, MUIA_Virtgroup_Left, fromLeft + (left - fromLeft) * step / kSmoothSteps,
                     MUIA_Virtgroup_Top, fromTop + (top - fromTop) * step / kSmoothSteps, TAG_DONE);
            Intuition_Flush();
        }
    }
    // Set with notifications on, since that is how the bars learn of the new offsets. The key
    // counts as used even when the offsets were already at the edge.
    SetAttrs(contents, MUIA_Virtgroup_Left, left, MUIA_Virtgroup_Top, top, TAG_DONE);
    return MUI_EventHandlerRC_Eat;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_Layout: return on_Layout(cl, obj, msg);
    case MUIM_HandleEvent: return on_HandleEvent(cl, obj, reinterpret_cast<MUIP_HandleEvent *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

// The instance size given here must match the type data_of casts to. On failure g_class is left
// alone and the caller gets null.
MUI_CustomClass *ScrollgroupClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Group.mui"), sizeof(ScrollgroupData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
