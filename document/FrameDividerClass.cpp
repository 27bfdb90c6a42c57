// The frame divider: a bar dragged with the mouse.

#include "document/FrameDividerClass.h"

#include <algorithm>

#include "include/DocumentIds.h"
#include "platform/display/RawKey.h"
#include "platform/graphics/RastPort.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/IntuiMessage.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"

namespace {

// Draws a two-tone bar and lets the user drag it with the mouse. While the object is set up, an
// event handler on its window feeds on_HandleEvent: a press on the bar starts the drag, moves go
// through move_to, and the release reports the final position to the application. move_to and
// toggle_line share position and lineShown, which must always describe the line that is on screen,
// because it is removed by drawing it a second time at the same place.
MUI_CustomClass *g_class = nullptr;

constexpr ULONG value_count = 4;

// Instance data. The values and parameters are only stored and returned; the drawing and dragging
// code does not read them.
struct FrameDividerData {
    IPTR values[value_count];  // MA_Bar_Value0..3
    IPTR params[4];            // MA_FrameDivider_Param1..4
    LONG vertical;
    Object *owner;
    LONG minimum;
    LONG maximum;
    // Linked into the window's handler list while handlerAdded is set, so it must stay in place
    // and be taken out before the object goes.
    MUI_EventHandlerNode handler;
    BOOL handlerAdded;
    BOOL dragging;
    BOOL lineShown;  // the moving line is drawn (complement: drawing it again removes it)
    LONG position;
};

FrameDividerData *data_of(IClass *cl, Object *obj) { return static_cast<FrameDividerData *>(INST_DATA(cl, obj)); }

// Maps the plain stored attributes to their slots, so setting and getting share one list. Null
// means the attribute needs a conversion or belongs to the superclass.
IPTR *field_of(FrameDividerData *data, ULONG attribute)
{
    switch (attribute) {
    case MA_Bar_Value0: return &data->values[0];
    case MA_Bar_Value1: return &data->values[1];
    case MA_Bar_Value2: return &data->values[2];
    case MA_Bar_Value3: return &data->values[3];
    case MA_FrameDivider_Param1: return &data->params[0];
    case MA_FrameDivider_Param2: return &data->params[1];
    case MA_FrameDivider_Param3: return &data->params[2];
    case MA_FrameDivider_Param4: return &data->params[3];
    default: return nullptr;
    }
}

void set_attributes(FrameDividerData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        if (IPTR *field = field_of(data, tag->ti_Tag)) {
            *field = tag->ti_Data;
            continue;
        }
        switch (tag->ti_Tag) {
        case MA_FrameDivider_Vertical: data->vertical = tag->ti_Data ? 1 : 0; break;
        case MA_FrameDivider_Owner: data->owner = reinterpret_cast<Object *>(tag->ti_Data); break;
        // Limits are signed: the detour through SIPTR keeps a negative limit negative here and in
        // on_Get.
        case MA_FrameDivider_Min: data->minimum = LONG(SIPTR(tag->ti_Data)); break;
        case MA_FrameDivider_Max: data->maximum = LONG(SIPTR(tag->ti_Data)); break;
        default: break;
        }
    }
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    FrameDividerData *data = data_of(cl, obj);
    data->position = -1;
    // Defaults go in before the tags are read, so that a caller's MA_FrameDivider_Max replaces
    // this one.
    data->maximum = 0x7fff;
    set_attributes(data, msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    set_attributes(data_of(cl, obj), msg->ops_AttrList);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    FrameDividerData *data = data_of(cl, obj);
    IPTR *store = msg->opg_Storage;
    if (IPTR *field = field_of(data, msg->opg_AttrID)) {
        *store = *field;
        return TRUE;
    }
    switch (msg->opg_AttrID) {
    case MA_FrameDivider_Vertical: *store = IPTR(data->vertical); return TRUE;
    case MA_FrameDivider_Owner: *store = reinterpret_cast<IPTR>(data->owner); return TRUE;
    case MA_FrameDivider_Min: *store = IPTR(SIPTR(data->minimum)); return TRUE;
    case MA_FrameDivider_Max: *store = IPTR(SIPTR(data->maximum)); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// The superclass fills in the sizes first; raising just the maxima then lets the layout stretch
// the bar either way without changing its minimum.
IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    msg->MinMaxInfo->MaxWidth += 10000;
    msg->MinMaxInfo->MaxHeight += 10000;
    return 0;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    RastPort *rp = _rp(obj);
    // Partial updates leave the bar as it is, and an empty inner area would give RectFill a right
    // edge left of its left edge.
    if (!(msg->flags & MADF_DRAWOBJECT) || !rp || _mwidth(obj) <= 0 || _mheight(obj) <= 0)
        return 0;
    const LONG *pens = _pens(obj);
    FrameDividerData *data = data_of(cl, obj);
    SetDrMd(rp, JAM1);
    // Lit on the top left, shaded on the bottom right.
    SetAPen(rp, pens[MPEN_SHINE]);
    // Fills the whole bar with the light pen; the dark edge then goes over the last column or row.
    // A vertical bar from x 100 to 103 ends up light in 100 to 102 and dark in 103.
    RectFill(rp, _mleft(obj), _mtop(obj), _mright(obj), _mbottom(obj));
    SetAPen(rp, pens[MPEN_SHADOW]);
    if (data->vertical)
        RectFill(rp, _mright(obj), _mtop(obj), _mright(obj), _mbottom(obj));
    else
        RectFill(rp, _mleft(obj), _mbottom(obj), _mright(obj), _mbottom(obj));
    return 0;
}

// The superclass must succeed first; otherwise no handler is added and setup fails. If only the
// handler cannot be added, setup still succeeds and the bar is shown but cannot be dragged.
IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    FrameDividerData *data = data_of(cl, obj);
    if (Object *window = _win(obj)) {
        data->handler = MUI_EventHandlerNode{};
        data->handler.ehn_Priority = 1;
        data->handler.ehn_Object = obj;
        // Directs the events to this class's dispatcher.
        data->handler.ehn_Class = cl;
        data->handler.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE;
        data->handlerAdded = DoMethod(window, MUIM_Window_AddEventHandler, &data->handler) ? TRUE : FALSE;
    }
    return TRUE;
}

// Takes the handler out before the superclass call, while the window can still be reached. A drag
// under way ends here without MM_FrameDivider_Moved, and position keeps its last value.
IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    FrameDividerData *data = data_of(cl, obj);
    if (data->handlerAdded && _win(obj))
        DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->handler);
    data->handlerAdded = FALSE;
    data->dragging = data->lineShown = FALSE;
    return DoSuperMethodA(cl, obj, msg);
}

// The moving line across the bar, drawn in complement mode.
void toggle_line(FrameDividerData *data, Object *obj)
{
    // Without a RastPort nothing is drawn and lineShown stays as it is, so the flag keeps matching
    // the screen.
    RastPort *rp = _rp(obj);
    if (!rp)
        return;
    SetDrMd(rp, COMPLEMENT);
    if (data->vertical) {
        Move(rp, data->position, _top(obj));
        Draw(rp, data->position, _bottom(obj));
    } else {
        Move(rp, _left(obj), data->position);
        Draw(rp, _right(obj), data->position);
    }
    // Back to the normal mode, so later drawing through the same RastPort is not inverted.
    SetDrMd(rp, JAM1);
    data->lineShown = !data->lineShown;
}

// Puts the line at the pointer, held within the limits: with 50 and 300, a pointer at 320 gives
// 300. A line already at that place is left alone, which avoids needless flicker.
void move_to(FrameDividerData *data, Object *obj, const IntuiMessage *imsg)
{
    LONG along = data->vertical ? imsg->MouseX : imsg->MouseY;
    // std::clamp needs its low bound not above its high one. With a minimum of 200 and a maximum
    // of 100, high becomes 200 and the position stays at 200.
    LONG high = std::max(data->minimum, data->maximum);
    along = std::clamp(along, data->minimum, high);
    if (data->lineShown && along == data->position)
        return;
    // The old line must go before position changes, since toggle_line draws at the stored
    // position.
    if (data->lineShown)
        toggle_line(data, obj);
    data->position = along;
    toggle_line(data, obj);
}

IPTR on_HandleEvent(IClass *cl, Object *obj, MUIP_HandleEvent *msg)
{
    FrameDividerData *data = data_of(cl, obj);
    const IntuiMessage *imsg = msg->imsg;
    if (!imsg)
        return 0;
    if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTDOWN) {
        // Both edges belong to the bar. This test applies to the press alone: once a drag runs,
        // moves and the release count wherever the pointer is.
        bool inside = imsg->MouseX >= _left(obj) && imsg->MouseX <= _right(obj) && imsg->MouseY >= _top(obj) &&
                      imsg->MouseY <= _bottom(obj);
        if (!inside || !(_flags(obj) & MADF_SHOWN))
            return 0;
        data->dragging = TRUE;
        move_to(data, obj, imsg);
        return MUI_EventHandlerRC_Eat;
    }
    // Returning 0 leaves moves and releases outside a drag to the window's other handlers.
    if (!data->dragging)
        return 0;
    if (imsg->Class == IDCMP_MOUSEMOVE) {
        move_to(data, obj, imsg);
        return MUI_EventHandlerRC_Eat;
    }
    if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTUP) {
        // Takes the release point as the final position, even if no move event came before it.
        // move_to can leave the line drawn, so it is removed afterwards.
        move_to(data, obj, imsg);
        if (data->lineShown)
            toggle_line(data, obj);
        data->dragging = FALSE;
        // Pushed rather than called, so the application runs it later from its own loop, not
        // inside this event handler. The 3 counts the method id and its two arguments.
        if (Object *app = _app(obj))
            DoMethod(app, MUIM_Application_PushMethod, app, 3, MM_FrameDivider_Moved, obj, IPTR(SIPTR(data->position)));
        return MUI_EventHandlerRC_Eat;
    }
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MUIM_HandleEvent: return on_HandleEvent(cl, obj, reinterpret_cast<MUIP_HandleEvent *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

// Calling it again keeps the existing class, and after a failure it simply tries once more.
BOOL FrameDividerClass_Create()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(FrameDividerData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void FrameDividerClass_Delete()
{
    // MUI refuses to delete a class that is still in use; the pointer is then kept, so the
    // deletion can be repeated.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *FrameDividerClass_Get() { return g_class; }

LONG FrameDivider_Position(Object *divider)
{
    // Checks the object's class before touching its instance data, since another class's object
    // has a different layout. A null object, or any object before the class is made, gives -1 as
    // well.
    if (!g_class || !divider || OCLASS(divider) != g_class->mcc_Class)
        return -1;
    return data_of(g_class->mcc_Class, divider)->position;
}
