// The transfer gauge of a browser window's status bar.

#include "ui/TransferGaugeClass.h"

#include <string>

#include "core/MethodQueue.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Switches a group between three pages, empty, gauge and busy bar, as the requests of one browser
// window proceed. on_New makes the pages in the order of the TRANSFERGAUGE_* numbers, so a mode is
// also a page number and show() sets both together. Busy, Idle and Progress choose the page,
// whereas Text changes only the gauge's text. The last text is kept in a string of the object's
// own, from which the gauge's info text is set.
struct TransferGaugeData {
    // On the heap because instance data is raw memory in which no constructor runs; on_Dispose
    // deletes it.
    std::string *text;  // the last text given, whole
    Object *gauge;      // the Gauge.mui page
    ULONG mode;         // TRANSFERGAUGE_*
};

MUI_CustomClass *g_class = nullptr;

TransferGaugeData *data_of(IClass *cl, Object *obj)
{
    return static_cast<TransferGaugeData *>(INST_DATA(cl, obj));
}

void set(Object *obj, IPTR attribute, IPTR value) { SetAttrs(obj, attribute, value, TAG_DONE); }

// Assigning can move the buffer, so both callers hand the new c_str() to the gauge straight after.
// NULL counts as empty.
void keep_text(TransferGaugeData *data, CONST_STRPTR text) { data->text->assign(text ? text : ""); }

void show(Object *obj, TransferGaugeData *data, ULONG mode)
{
    data->mode = mode;
    set(obj, MUIA_Group_ActivePage, mode);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    auto *text = new (std::nothrow) std::string();
    Object *empty = MUI_NewObject("Rectangle.mui", TAG_DONE);
    Object *gauge = MUI_NewObject("Gauge.mui", MUIA_Gauge_Horiz, TRUE, MUIA_Frame, MUIV_Frame_Gauge, MUIA_Font,
                                  MUIV_Font_Tiny, MUIA_Gauge_InfoText, "", TAG_DONE);
    Object *busy = MUI_NewObject("Busy.mcc", MUIA_Frame, MUIV_Frame_Gauge, MUIA_Background, MUII_BACKGROUND, TAG_DONE);
    if (!text || !empty || !gauge || !busy) {
        for (Object *part : {empty, gauge, busy})
            if (part)
                MUI_DisposeObject(part);
        delete text;
        return 0;
    }
    TagItem tags[] = {
        {MUIA_Group_PageMode, TRUE}, {MUIA_Font, MUIV_Font_Tiny},    {MUIA_Weight, 42},
        {MUIA_Group_Child, IPTR(empty)}, {MUIA_Group_Child, IPTR(gauge)}, {MUIA_Group_Child, IPTR(busy)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    // The children were handed to the group with the tags, so only the text is left to free here.
    if (!obj) {
        delete text;
        return 0;
    }
    *data_of(cl, obj) = {text, gauge, TRANSFERGAUGE_IDLE};
    return IPTR(obj);
}

// The network server's calls may still wait in the queue.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    // Done first, so that no queued call can reach an object whose text is gone.
    MethodQueue_Forget(obj);
    delete data_of(cl, obj)->text;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    // Replaces the minimum the group worked out from its pages, so it has to follow the superclass
    // call. The gauge's own stored minimum is set to the same 32 pixels.
    msg->MinMaxInfo->MinWidth = 32;
    if (Object *gauge = data_of(cl, obj)->gauge)
        muiAreaData(gauge)->mad_MinMax.MinWidth = 32;
    return 0;
}

IPTR on_Busy(IClass *cl, Object *obj)
{
    TransferGaugeData *data = data_of(cl, obj);
    show(obj, data, TRANSFERGAUGE_BUSY);
    // Only the gauge is emptied. data->text keeps the last text, so TransferGauge_Text still
    // returns it in the busy and idle modes.
    SetAttrs(data->gauge, MUIA_Gauge_InfoText, "", MUIA_Gauge_Current, 0, TAG_DONE);
    return 0;
}

IPTR on_Idle(IClass *cl, Object *obj)
{
    TransferGaugeData *data = data_of(cl, obj);
    show(obj, data, TRANSFERGAUGE_IDLE);
    SetAttrs(data->gauge, MUIA_Gauge_Current, 0, MUIA_Gauge_InfoText, "", TAG_DONE);
    return 0;
}

IPTR on_Progress(IClass *cl, Object *obj, const MP_TransferGauge_Progress *msg)
{
    TransferGaugeData *data = data_of(cl, obj);
    keep_text(data, msg->text);
    SetAttrs(data->gauge, MUIA_Gauge_Max, msg->maximum, MUIA_Gauge_Current, msg->current, MUIA_Gauge_InfoText,
             data->text->c_str(), TAG_DONE);
    // The gauge has its new values before its page appears, and repeated progress calls do not
    // switch the page again.
    if (data->mode != TRANSFERGAUGE_PROGRESS)
        show(obj, data, TRANSFERGAUGE_PROGRESS);
    return 0;
}

IPTR on_Text(IClass *cl, Object *obj, const MP_TransferGauge_Text *msg)
{
    TransferGaugeData *data = data_of(cl, obj);
    // Given in idle or busy mode, the text goes to a hidden page, and the next Progress replaces
    // it before that page shows.
    keep_text(data, msg->text);
    set(data->gauge, MUIA_Gauge_InfoText, IPTR(data->text->c_str()));
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MM_TransferGauge_Busy: return on_Busy(cl, obj);
    case MM_TransferGauge_Idle: return on_Idle(cl, obj);
    case MM_TransferGauge_Progress:
        return on_Progress(cl, obj, reinterpret_cast<MP_TransferGauge_Progress *>(msg));
    case MM_TransferGauge_Text: return on_Text(cl, obj, reinterpret_cast<MP_TransferGauge_Text *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL TransferGauge_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Group.mui", nullptr, sizeof(TransferGaugeData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void TransferGauge_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *TransferGauge_GetClass() { return g_class; }

ULONG TransferGauge_Mode(Object *gauge)
{
    return gauge && g_class ? data_of(g_class->mcc_Class, gauge)->mode : TRANSFERGAUGE_IDLE;
}

Object *TransferGauge_Gauge(Object *gauge)
{
    return gauge && g_class ? data_of(g_class->mcc_Class, gauge)->gauge : nullptr;
}

CONST_STRPTR TransferGauge_Text(Object *gauge)
{
    // The pointer leads into the object's string: it holds until the next Progress or Text call or
    // the disposal.
    return gauge && g_class ? data_of(g_class->mcc_Class, gauge)->text->c_str() : "";
}
