// Busy.mcc: a block bouncing along the bar on the application's timer.

#include "platform/mui/BusyClass.h"

#include <algorithm>

#include "platform/graphics/RastPort.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Animates a block that runs to and fro along a bar. MUIM_Show starts a timer at the application,
// whose MUIM_Busy_Move messages step the position and redraw; MUIM_Hide, OM_DISPOSE and a speed of
// 0 stop it. timerApp is the shared sign that the timer node is with an application: start_timer
// does nothing while it is set, and stop_timer needs it to take the node back.
constexpr ULONG kDefaultSpeed = 40;
constexpr ULONG kMinSpeed = 10;  // no busy loop on a 0 ms timer

struct BusyData {
    MUI_InputHandlerNode timer;
    Object *timerApp;  // the application the timer is added to, or NULL
    ULONG speed;
    LONG position;  // 0 .. 2 * kBusySteps - 3: forth, then back
};

IClass *g_class;

BusyData *data_of(Object *obj) { return static_cast<BusyData *>(INST_DATA(g_class, obj)); }

// 0 stays 0 and means off; anything else is raised to the minimum, so 5 becomes 10.
ULONG clamp_speed(IPTR value) { return value == MUIV_Busy_Speed_Off ? 0 : std::max<ULONG>(kMinSpeed, static_cast<ULONG>(value)); }

// With 32 steps, position 31 shows as 31, 32 as 30 and 61 as 1, after which it wraps to 0, so
// neither end is shown twice in a row.
LONG shown_position(const BusyData *data)
{
    return data->position < kBusySteps ? data->position : 2 * (kBusySteps - 1) - data->position;
}

void start_timer(Object *obj, BusyData *data)
{
    if (data->timerApp || data->speed == 0 || !(_flags(obj) & MADF_SHOWN))
        return;
    Object *app = _app(obj);
    if (!app)
        return;
    // The application gets the node's address, so the node may be reset here just because timerApp
    // says it is not in use.
    data->timer = MUI_InputHandlerNode{};
    data->timer.ihn_Object = obj;
    data->timer.ihn_Millis = data->speed;
    data->timer.ihn_Flags = MUIIHNF_TIMER;
    data->timer.ihn_Method = MUIM_Busy_Move;
    if (DoMethod(app, MUIM_Application_AddInputHandler, &data->timer))
        data->timerApp = app;
}

void stop_timer(BusyData *data)
{
    // Taken from the application it was added to, without asking _app(obj) again.
    if (data->timerApp)
        DoMethod(data->timerApp, MUIM_Application_RemInputHandler, &data->timer);
    data->timerApp = nullptr;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    BusyData *data = data_of(obj);
    *data = BusyData{};
    data->speed = clamp_speed(GetTagData(MUIA_Busy_Speed, kDefaultSpeed, msg->ops_AttrList));
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    BusyData *data = data_of(obj);
    if (const TagItem *tag = FindTagItem(MUIA_Busy_Speed, msg->ops_AttrList)) {
        // A new speed reaches a running timer through its node. If none runs, start_timer tries,
        // and gives up quietly while the object is hidden; the next MUIM_Show then uses the stored
        // speed.
        data->speed = clamp_speed(tag->ti_Data);
        if (data->speed == 0)
            stop_timer(data);
        else if (data->timerApp)
            data->timer.ihn_Millis = data->speed;  // read anew on each round
        else
            start_timer(obj, data);
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    BusyData *data = data_of(obj);
    switch (msg->opg_AttrID) {
    case MUIA_Busy_Speed: *msg->opg_Storage = data->speed; return TRUE;
    case MUIA_Busy_Position: *msg->opg_Storage = static_cast<IPTR>(shown_position(data)); return TRUE;
    case MUIA_Busy_Moving: *msg->opg_Storage = data->timerApp ? TRUE : FALSE; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    if (!(msg->flags & MADF_DRAWOBJECT) || _mwidth(obj) <= 0 || _mheight(obj) <= 0)
        return 0;
    RastPort *rp = _rp(obj);
    const LONG *pens = _pens(obj);
    if (!rp || !pens)
        return 0;
    LONG block = std::max<LONG>(1, _mwidth(obj) / 4);
    LONG room = std::max<LONG>(0, _mwidth(obj) - block);
    // Multiplied before dividing to keep the fraction: for an inner width of 100 block is 25 and
    // room 75, so step 10 lies at 750 / 31 = 24 and step 31 at 75, flush with the right edge.
    LONG left = _mleft(obj) + room * shown_position(data_of(obj)) / (kBusySteps - 1);
    SetAPen(rp, pens[MPEN_FILL]);
    RectFill(rp, left, _mtop(obj), left + block - 1, _mbottom(obj));
    return 0;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    // The timer node lies in the instance data, so it has to be withdrawn before the superclass
    // frees that.
    case OM_DISPOSE: stop_timer(data_of(obj)); return DoSuperMethodA(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_Busy_Move: {
        BusyData *data = data_of(obj);
        // Steps on even while hidden or without a timer; just the redraw depends on being shown.
        data->position = (data->position + 1) % (2 * (kBusySteps - 1));
        if (_flags(obj) & MADF_SHOWN)
            MUI_Redraw(obj, MADF_DRAWOBJECT);
        return TRUE;
    }
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MUIM_Show: {
        // The superclass goes first because start_timer tests MADF_SHOWN.
        IPTR rc = DoSuperMethodA(cl, obj, msg);
        start_timer(obj, data_of(obj));
        return rc;
    }
    case MUIM_Hide: stop_timer(data_of(obj)); return DoSuperMethodA(cl, obj, msg);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

MUI_CustomClass *BusyClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(BusyData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
