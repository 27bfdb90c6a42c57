// Prop.mui: proportional sliders and scroll bars.

#include "platform/mui/PropClass.h"

#include <algorithm>

#include "platform/display/RawKey.h"
#include "platform/mui/MUIFrame.h"
#include "platform/mui/WindowClass.h"

namespace {

// Keeps a position inside a whole and turns it into knob geometry for drawing and hit tests, then
// turns pointer movement back into a position. Drags, paging and the step methods go through
// set_first, which sends OM_SET to the object itself; the dispatcher stores the tags with
// apply_tags and then hands them to the superclass. Setup registers an event handler with the
// window and Cleanup takes it out again. The scroll bar class at the end is a thin subclass that
// adds a frame at creation. PropClass_Create must have filled g_class before an instance exists,
// because data_of depends on it.
constexpr LONG kMinKnob = 6;

struct PropData {
    LONG entries;
    LONG visible;
    LONG first;
    BOOL horiz;
    BOOL dragging;
    LONG grab;  // pointer offset from the knob's start while dragging
    // The window refers to this node between add and remove, so it lives in the instance and not
    // on a stack.
    MUI_EventHandlerNode handler;
    BOOL handlerAdded;
};

IClass *g_class;

// Uses g_class and not the object's own class, so it also finds this part of the instance in an
// object of a subclass such as the scroll bar.
PropData *data_of(Object *obj) { return static_cast<PropData *>(INST_DATA(g_class, obj)); }

// The largest position that still fills the view: 50 entries with 10 visible give 40, and 10
// entries with 20 visible give 0, not -10.
LONG max_first(const PropData *data) { return std::max<LONG>(0, data->entries - data->visible); }

LONG track_length(Object *obj, const PropData *data) { return data->horiz ? _mwidth(obj) : _mheight(obj); }

// The knob's start and length along the track.
void knob(Object *obj, const PropData *data, LONG &start, LONG &length)
{
    LONG track = track_length(obj, data);
    // With nothing to scroll the knob fills the track. This also keeps a zero entry count away
    // from the division below.
    if (data->entries <= 0 || data->visible >= data->entries) {
        start = 0;
        length = track;
        return;
    }
    // Track 100 with 10 of 50 visible gives a knob of 20; with 10 of 1000 it would be 1 and is
    // raised to 6. The lower bound is cut to the track because clamp needs its bounds in order
    // when the track is shorter than 6. The product is taken in 64 bits so that large counts do
    // not overflow.
    length = std::clamp<LONG>(static_cast<LONG>(static_cast<long long>(track) * data->visible / data->entries),
                              std::min(kMinKnob, track), track);
    LONG room = track - length;
    // The knob's start moves over the track left beside it: with room 80, First 20 and a maximum
    // of 40 it is 40. The test avoids dividing by zero.
    start = max_first(data) ? static_cast<LONG>(static_cast<long long>(room) * data->first / max_first(data)) : 0;
}

// Sets First (clamped) through OM_SET, so notifications run.
void set_first(Object *obj, PropData *data, LONG first)
{
    // Clamping before the comparison means that paging or dragging past an end sends no OM_SET
    // once First already stands there.
    first = std::clamp<LONG>(first, 0, max_first(data));
    if (first != data->first)
        SetAttrs(obj, MUIA_Prop_First, first, TAG_DONE);
}

// Shared by OM_NEW and OM_SET. Later tags win over earlier ones for the same attribute.
void apply_tags(Object *obj, PropData *data, const TagItem *tags, bool creating)
{
    bool redraw = false;
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        LONG value = static_cast<LONG>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MUIA_Prop_Entries: data->entries = std::max<LONG>(0, value); redraw = true; break;
        case MUIA_Prop_Visible: data->visible = std::max<LONG>(0, value); redraw = true; break;
        case MUIA_Prop_First: data->first = value; redraw = true; break;
        case MUIA_Prop_Horiz: data->horiz = value ? TRUE : FALSE; break;
        }
    }
    // Clamped after the whole list is read, so First may stand before Entries or Visible in the
    // tags. It also pulls First back when the whole shrinks: First 40 with Entries cut from 50 to
    // 30 and 10 visible becomes 20.
    data->first = std::clamp<LONG>(data->first, 0, max_first(data));
    if (redraw && !creating)
        MUI_Redraw(obj, MADF_DRAWOBJECT);
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    PropData *data = data_of(obj);
    switch (msg->opg_AttrID) {
    case MUIA_Prop_Entries: *msg->opg_Storage = static_cast<IPTR>(data->entries); return TRUE;
    case MUIA_Prop_Visible: *msg->opg_Storage = static_cast<IPTR>(data->visible); return TRUE;
    case MUIA_Prop_First: *msg->opg_Storage = static_cast<IPTR>(data->first); return TRUE;
    case MUIA_Prop_Horiz: *msg->opg_Storage = data->horiz; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    PropData *data = data_of(obj);
    if (Object *window = _win(obj)) {
        // Setup can run again after a Cleanup, so the node starts from zero each time.
        data->handler = MUI_EventHandlerNode{};
        data->handler.ehn_Object = obj;
        data->handler.ehn_Class = cl;
        data->handler.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE;
        // Remembers whether the window took the node, because Cleanup may remove it only then.
        data->handlerAdded = DoMethod(window, MUIM_Window_AddEventHandler, &data->handler) ? TRUE : FALSE;
    }
    return TRUE;
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    // The handler is taken out before the superclass cleans up, while the object can still reach
    // its window.
    PropData *data = data_of(obj);
    if (data->handlerAdded && _win(obj))
        DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->handler);
    data->handlerAdded = FALSE;
    // The release of the button may not arrive once the handler is gone, so a drag ends here.
    data->dragging = FALSE;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    MUI_MinMax *mm = msg->MinMaxInfo;
    // The references pick the axes once: for a horizontal slider "across" is the height and
    // "along" is the width. The sums below add to what the superclass has already put in.
    LONG &acrossMin = data_of(obj)->horiz ? mm->MinHeight : mm->MinWidth;
    LONG &acrossDef = data_of(obj)->horiz ? mm->DefHeight : mm->DefWidth;
    LONG &acrossMax = data_of(obj)->horiz ? mm->MaxHeight : mm->MaxWidth;
    LONG &alongMin = data_of(obj)->horiz ? mm->MinWidth : mm->MinHeight;
    LONG &alongDef = data_of(obj)->horiz ? mm->DefWidth : mm->DefHeight;
    LONG &alongMax = data_of(obj)->horiz ? mm->MaxWidth : mm->MaxHeight;
    // The same amount goes to minimum, default and maximum, so the slider adds no stretch across
    // its direction.
    acrossMin += MUI_PROP_THICKNESS;
    acrossDef += MUI_PROP_THICKNESS;
    acrossMax += MUI_PROP_THICKNESS;
    // Room for two smallest knobs, 12 pixels, so that a smallest knob still has somewhere to move.
    alongMin += 2 * kMinKnob;
    alongDef += 50;
    alongMax += MUI_MAXMAX;
    return TRUE;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    RastPort *rp = _rp(obj);
    if (!rp)
        return 0;
    PropData *data = data_of(obj);
    const LONG *pens = _pens(obj);
    SetDrMd(rp, JAM1);
    SetAPen(rp, pens[MPEN_HALFSHADOW]);
    // Filling the whole track also wipes the knob from its former place, so a changed First needs
    // no separate erasing.
    RectFill(rp, _mleft(obj), _mtop(obj), _mright(obj), _mbottom(obj));
    LONG start, length;
    knob(obj, data, start, length);
    LONG l = data->horiz ? _mleft(obj) + start : _mleft(obj);
    LONG t = data->horiz ? _mtop(obj) : _mtop(obj) + start;
    // RectFill style edges are inclusive: start 40 and length 20 cover 40 to 59.
    LONG r = data->horiz ? l + length - 1 : _mright(obj);
    LONG b = data->horiz ? _mbottom(obj) : t + length - 1;
    MUI_DrawKnob(rp, pens, l, t, r, b);
    return 0;
}

IPTR on_HandleEvent(Object *obj, MUIP_HandleEvent *msg)
{
    PropData *data = data_of(obj);
    IntuiMessage *imsg = msg->imsg;
    if (!imsg || !(_flags(obj) & MADF_SHOWN) || (_flags(obj) & MADF_DISABLED))
        return 0;
    // Measured from the inner box, the same origin that knob() uses for its start.
    LONG along = data->horiz ? imsg->MouseX - _mleft(obj) : imsg->MouseY - _mtop(obj);
    // The press test takes the outer box, frame included. A press on the leading frame gives a
    // negative value along the track, which counts as before the knob.
    bool inside = imsg->MouseX >= _left(obj) && imsg->MouseX <= _right(obj) && imsg->MouseY >= _top(obj) &&
                  imsg->MouseY <= _bottom(obj);
    LONG start, length;
    knob(obj, data, start, length);
    if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTDOWN && inside) {
        if (along >= start && along < start + length) {
            data->dragging = TRUE;
            // Keeps the knob under the same spot of the pointer: a press at 45 on a knob starting
            // at 40 stores 5, and the drag subtracts it again.
            data->grab = along - start;
        } else {
            // set_first holds the page step within the ends, so a short last page needs no special
            // case.
            set_first(obj, data, data->first + (along < start ? -data->visible : data->visible));
        }
        return MUI_EventHandlerRC_Eat;
    }
    // Not bound to the box: a release outside the slider must end the drag too.
    if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTUP && data->dragging) {
        data->dragging = FALSE;
        return MUI_EventHandlerRC_Eat;
    }
    if (imsg->Class == IDCMP_MOUSEMOVE && data->dragging) {
        // The reverse of the sum in knob(), with the same length, so the smallest knob size is
        // taken into account. With room 80, a maximum of 40, the pointer at 65 and grab 5, First
        // becomes 60 * 40 / 80 = 30.
        LONG room = track_length(obj, data) - length;
        if (room > 0)
            set_first(obj, data,
                      static_cast<LONG>(static_cast<long long>(along - data->grab) * max_first(data) / room));
        return MUI_EventHandlerRC_Eat;
    }
    return 0;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        // The instance data exists once the superclass has made the object; the obj passed in with
        // OM_NEW is not an instance.
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (obj)
            apply_tags(obj, data_of(obj), reinterpret_cast<opSet *>(msg)->ops_AttrList, true);
        return reinterpret_cast<IPTR>(obj);
    case OM_SET:
        apply_tags(obj, data_of(obj), reinterpret_cast<opSet *>(msg)->ops_AttrList, false);
        // Goes on to the superclass after the values are stored, so a notification that reads them
        // back gets the new ones.
        break;
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MUIM_HandleEvent: return on_HandleEvent(obj, reinterpret_cast<MUIP_HandleEvent *>(msg));
    case MUIM_Prop_Decrease:
        set_first(obj, data_of(obj), data_of(obj)->first - static_cast<LONG>(reinterpret_cast<MUIP_Prop_Decrease *>(msg)->amount));
        return TRUE;
    case MUIM_Prop_Increase:
        set_first(obj, data_of(obj), data_of(obj)->first + static_cast<LONG>(reinterpret_cast<MUIP_Prop_Increase *>(msg)->amount));
        return TRUE;
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR scrollbar_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == OM_NEW) {
        // Scroll bars come framed.
        TagItem tags[] = {{MUIA_Frame, MUIV_Frame_Prop}, {TAG_MORE, reinterpret_cast<IPTR>(reinterpret_cast<opSet *>(msg)->ops_AttrList)}};
        // The tag array and the message are on the stack, which is enough because the superclass
        // call ends before this returns.
        opSet copy{OM_NEW, tags, nullptr};
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy));
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

extern "C" {

MUI_CustomClass *PropClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(PropData), dispatch);
    // Must be set before the first object is made; on failure the null goes back to the caller.
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

MUI_CustomClass *ScrollbarClass_Create(void)
{
    // Asks for no instance data of its own: the Prop part of the object holds the state.
    return MUI_MakeBuiltinClass(MUI_GetClass("Prop.mui"), 0, scrollbar_dispatch);
}

}  // extern "C"
